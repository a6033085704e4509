/*
 * Exercises KeychainCredentialStore against a real keyring daemon on a private session bus, so
 * that the desktop's own keyring is left alone. The outer test starts dbus-run-session with a
 * shell script; the script starts the daemon and runs this same program again, filtered to the
 * session tests. An environment variable marks that inner run, and without it the session tests
 * skip. The inner run's exit status and output travel back to the outer test, which judges them. A
 * password made for each run is shared through the environment by the script and the unlock
 * helper.
 */
#include "CalendarErrorCase.h"

#include "common/AwaitTask.h"

#include "common/TestSupport.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/KeychainCredentialStore.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>

namespace {

// Set to 1 by the script for the inner run. Both variable names are also spelled out inside the
// script text, so a rename has to be made in both places.
const char sessionVariable[] = "TESSARUNE_PRIVATE_KEYRING_SESSION";
const char unlockVariable[] = "TESSARUNE_KEYRING_UNLOCK";

// Inside a private session bus: a keyring daemon unlocked with a throw-away password, then this
// test program again, limited to the session tests. Exit status 77 means the daemon never appeared.
// With no display the keyring's prompts cannot be shown, so each one ends as a dismissed prompt would.
const char sessionScript[] = R"(
printf '%s' "$TESSARUNE_KEYRING_UNLOCK" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ]; then kill $daemon; wait $daemon; exit 77; fi
  sleep 0.05
done
TESSARUNE_PRIVATE_KEYRING_SESSION=1 "$0" --gtest_filter='KeychainCredentialStoreSession.*'
status=$?
kill $daemon
wait $daemon
exit $status
)";

const QString secretService = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

// Blocks until the daemon answers. Failures come back as an error message rather than an
// exception, so callers must check the reply's type.
QDBusMessage callKeyring(const QString &interface, const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretService, servicePath, interface, method);
    call.setArguments(arguments);
    // Inside the inner run the session bus is the one dbus-run-session created. Called from the
    // outer test, this would reach the desktop's keyring instead.
    return QDBusConnection::sessionBus().call(call);
}

// What the desktop's "lock keyring" does.
void lockLoginKeyring()
{
    // Lock expects an array of object paths. A list of plain strings has another D-Bus signature
    // and would not match the method.
    const QDBusMessage reply = callKeyring(serviceInterface, QStringLiteral("Lock"),
                                           {QVariant::fromValue(QList<QDBusObjectPath> {QDBusObjectPath(loginCollection)})});
    // A failed assertion leaves this helper, not the calling test, which carries on with the
    // failure recorded.
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// What typing the password into the keyring's unlock window does, through the daemon's own interface.
void unlockLoginKeyring()
{
    // The secret handed over below must belong to an open session. "plain" means its value crosses
    // the bus unencrypted, so the password bytes can be put in as they are.
    const QDBusMessage opened = callKeyring(serviceInterface, QStringLiteral("OpenSession"),
                                            {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
    // A Secret Service secret is one structure of session path, parameters, value and content
    // type, in that order. Without the begin and end calls the four would not be marshalled as a
    // single argument.
    QDBusArgument secret;
    secret.beginStructure();
    // The session path is the second value of the OpenSession reply. The password equals what the
    // daemon was started with, since the script's printf adds no newline to it.
    secret << qdbus_cast<QDBusObjectPath>(opened.arguments().at(1)) << QByteArray() << qgetenv(unlockVariable)
           << QStringLiteral("text/plain");
    secret.endStructure();
    const QDBusMessage reply =
        callKeyring(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                    QStringLiteral("UnlockWithMasterPassword"),
                    {QVariant::fromValue(QDBusObjectPath(loginCollection)), QVariant::fromValue(secret)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

TEST(KeychainCredentialStoreTest, StoresAndReadsThroughARealKeyringDaemon)
{
    // A machine without these tools skips the test instead of failing it.
    for (const char *tool : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "no keyring daemon can be started here: " << tool << " is missing";
    }
    QProcess session;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fresh 32-digit hexadecimal value for each run, handed on in the environment so that it
    // does not show among the command's arguments.
    environment.insert(QString::fromLatin1(unlockVariable), QUuid::createUuid().toString(QUuid::Id128));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    session.setProcessEnvironment(environment);
    // Puts errors and test output into one stream, so the failure messages below show both.
    session.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child between fork and exec, and the setting survives the exec: if the test
    // program dies early, the kernel kills dbus-run-session too.
    session.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The argument after the script becomes $0 in sh -c, which is how the script knows the path of
    // this program.
    session.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(sessionScript),
                   QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(session.waitForStarted(5000)) << session.errorString().toStdString();
    // The minute has to cover the script's own wait for the daemon, about 10 seconds at 200 sleeps
    // of 0.05, as well as both session tests.
    if (!session.waitForFinished(60000)) {
        session.kill();
        session.waitForFinished(5000);
        FAIL() << "the keyring session did not end";
    }
    const QByteArray output = session.readAll();
    if (session.exitCode() == 77)
        GTEST_SKIP() << "the keyring daemon did not start on the private bus";
    EXPECT_EQ(session.exitCode(), 0) << output.toStdString();
    // Exit status 0 is not enough, as skipped tests or a filter that matches nothing also end with
    // 0. The count must change when a session test is added or removed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.toStdString();
}

TEST(KeychainCredentialStoreSession, StoresAndReadsThePassword)
{
    if (qgetenv(sessionVariable) != "1")
        GTEST_SKIP() << "runs only on the private keyring bus that StoresAndReadsThroughARealKeyringDaemon starts";
    KeychainCredentialStore store(QStringLiteral("Tessarune Calendar Test"));
    const QString account = QStringLiteral("alice@caldav.example.com");
    const QString password = QStringLiteral("abcd-efgh-ijkl-mnop");
    EXPECT_EQ(awaitTask(store.readPassword(account)), std::nullopt);
    awaitTask(store.storePassword(account, password));
    EXPECT_EQ(awaitTask(store.readPassword(account)), password);
    // A second store with the same service name finds the password, so it lives in the keyring and
    // not in the first object.
    EXPECT_EQ(awaitTask(KeychainCredentialStore(QStringLiteral("Tessarune Calendar Test")).readPassword(account)), password);
    awaitTask(store.removePassword(account));
    EXPECT_EQ(awaitTask(store.readPassword(account)), std::nullopt);
    // Removing what is not there is not an error.
    awaitTask(store.removePassword(account));
    awaitTask(store.storePassword(account, password));

    // A removal or a read whose store goes while the keyring answers still ends as it would have.
    auto going = std::make_unique<KeychainCredentialStore>(QStringLiteral("Tessarune Calendar Test"));
    // A QCoro task starts running at once, so the request is under way before the store is
    // destroyed. The rest of the coroutine therefore must not depend on the store object.
    QCoro::Task<> removing = going->removePassword(account);
    going.reset();
    awaitTask(std::move(removing));
    going = std::make_unique<KeychainCredentialStore>(QStringLiteral("Tessarune Calendar Test"));
    QCoro::Task<std::optional<QString>> reading = going->readPassword(account);
    going.reset();
    // An empty answer also proves that the removal above took effect: had it been dropped, the
    // password stored before it would be read here.
    EXPECT_EQ(awaitTask(std::move(reading)), std::nullopt);
    // Stored once more so that the search below looks for a password that is really in use.
    awaitTask(store.storePassword(account, password));

    // The keyring holds it; nothing under this process's home has it in the clear.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden entries are included because settings and the keyring's own data usually sit in dot
    // folders.
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(readTestFile(path).contains(password.toUtf8())) << path.toStdString();
    }
}

TEST(KeychainCredentialStoreSession, ALockedKeyringIsNeitherReadNorClearedUntilItIsUnlocked)
{
    if (qgetenv(sessionVariable) != "1")
        GTEST_SKIP() << "runs only on the private keyring bus that StoresAndReadsThroughARealKeyringDaemon starts";
    using Case = CalendarStoreError::Case;
    KeychainCredentialStore store(QStringLiteral("Tessarune Calendar Test"));
    const QString account = QStringLiteral("bob@caldav.example.com");
    const QString password = QStringLiteral("qrst-uvwx-yzab-cdef");
    // Has to come before the lock; the refusals below mean something only while there is an entry
    // to protect.
    awaitTask(store.storePassword(account, password));
    lockLoginKeyring();

    // Each call asks for the unlock window, which cannot show here.
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store.removePassword(account)); }), Case::keyringLockedForRemoval);
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store.readPassword(account)); }), Case::keyringLockedForRead);
    // Storing reports the general case, whereas reading and removing each have their own case for
    // a locked keyring.
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store.storePassword(account, QStringLiteral("replaced"))); }),
              Case::keyringUnavailable);

    unlockLoginKeyring();
    // Getting the first password back shows that neither the refused removal nor the refused
    // "replaced" changed the entry.
    EXPECT_EQ(awaitTask(store.readPassword(account)), password);
    awaitTask(store.removePassword(account));
    EXPECT_EQ(awaitTask(store.readPassword(account)), std::nullopt);

    // Nothing is left to unlock for: with the keyring locked again, its absence reads as absence.
    lockLoginKeyring();
    EXPECT_EQ(awaitTask(store.readPassword(account)), std::nullopt);
    awaitTask(store.removePassword(account));
    // Leaves the keyring open for a session test that may run after this one in the same process.
    unlockLoginKeyring();
}

} // namespace
