/*
 * Runs the calendar store against CalDAV servers: signing in through a prompt, where the account
 * and its password are kept, what a failure leaves behind, write rights, signing out, and saving
 * events. Stores made within one test share the settings, the credential store and the prompt, so
 * a second store stands for a later start and finds what the first one left. The number of the
 * prompt's suggestions tells how often the user was asked. Most tests use a Radicale server of
 * their own; the last suite repeats one scenario on each kind of server.
 */
#include "CalendarErrorCase.h"

#include "common/AwaitTask.h"
#include "common/CalDAVServerTest.h"
#include "common/CalDAVTestServer.h"
#include "common/FakeAccountPrompt.h"
#include "common/RadicaleServer.h"

#include "common/TestSupport.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QCoroTask>
#include <QHash>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Holds the server and what a store depends on outside the store, so that a test can drop a store,
// make another and look at what was remembered.
class CalDAVEventStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in `SetUp` also keeps the test body from running, so a machine without the
        // server reports a skip and not a failure.
        if (!RadicaleServer::isInstalled())
            GTEST_SKIP() << "radicale is not installed (scripts/install-deps installs it)";
        // An empty string means the server started; anything else is printed by the failed
        // comparison, and the body does not run.
        ASSERT_EQ(server.start(), QString());
        settings = std::make_shared<QSettings>(settingsFolder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        // Made once the server is up, because the prompt's answer carries the server's base URL.
        prompt = std::make_shared<FakeAccountPrompt>(account());
    }

    CalDAVAccount account(const QString &password = QStringLiteral("secret")) const
    {
        return CalDAVAccount {.serverURL = server.baseURL(), .userName = server.userName(), .password = password};
    }

    // `iCloudDomain` is the host the store titles as iCloud; passing the test server's own host
    // lets a test see that title without the real service.
    std::unique_ptr<CalDAVEventStore> makeStore(QString iCloudDomain = QStringLiteral("icloud.com"))
    {
        return std::make_unique<CalDAVEventStore>(
            credentials, prompt, CalDAVStoreOptions {.settings = settings, .iCloudDomain = iCloudDomain});
    }

    RadicaleServer server;
    // Declared before `settings`, so it is destroyed after it: the settings object may still write
    // its file when it goes, and the folder must exist then.
    QTemporaryDir settingsFolder;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<FakeAccountPrompt> prompt;
};

TEST_F(CalDAVEventStoreTest, GrantedAccountKeepsPasswordOnlyInCredentialStore)
{
    auto store = makeStore();
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    EXPECT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
    // The prompt was shown once, and with no account remembered yet it suggested the iCloud
    // server.
    EXPECT_EQ(prompt->suggestions().size(), 1);
    EXPECT_EQ(prompt->suggestions().first().serverURL, QStringLiteral("https://caldav.icloud.com/"));

    // The password is filed under user name and host, without scheme or port.
    EXPECT_EQ(credentials->passwords().value(QStringLiteral("alice@127.0.0.1")), QStringLiteral("secret"));
    // `QSettings` may hold changes in memory; without this the check below could pass on a file
    // that is not yet written.
    settings->sync();
    EXPECT_FALSE(readTestFile(settings->fileName()).contains("secret"));

    // A second store of the same process reads the account and the keyring, not the prompt.
    auto other = makeStore();
    EXPECT_TRUE(awaitTask(other->requestFullAccessToEvents()));
    const QList<CalDAVSource> sources = awaitTask(other->sources());
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources.first().title, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(sources.first().sourceType, CalDAVSourceType::calDAV);
    EXPECT_FALSE(sources.first().isDelegate);
    // Still the one suggestion from the first store: the second was granted access without asking.
    EXPECT_EQ(prompt->suggestions().size(), 1);

    // The same account and server, but now the host counts as iCloud, so the title changes from
    // the host to the service's name. No access request comes first: the remembered account is
    // enough to list sources.
    auto titledICloud = makeStore(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(awaitTask(titledICloud->sources()).first().title, QStringLiteral("iCloud"));
}

TEST_F(CalDAVEventStoreTest, DeclinedPromptIsRememberedAndNotShownAgain)
{
    // No account as the answer stands for a user who dismisses the prompt.
    prompt->setAnswer(std::nullopt);
    auto store = makeStore();
    EXPECT_FALSE(awaitTask(store->requestFullAccessToEvents()));
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::denied);
    // A new store, so the refusal must come from the shared settings and not from the first
    // store's memory; the count below shows that the prompt stayed away.
    EXPECT_FALSE(awaitTask(makeStore()->requestFullAccessToEvents()));
    EXPECT_EQ(prompt->suggestions().size(), 1);
}

TEST_F(CalDAVEventStoreTest, WrongPasswordIsNotGrantedAndStoresNothing)
{
    prompt->setAnswer(account(QStringLiteral("wrong")));
    auto store = makeStore();
    // A wrong password is reported as an error, unlike a declined prompt, which returns false and
    // is remembered as `denied`.
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store->requestFullAccessToEvents()); }),
              CalendarStoreError::Case::credentialsRejected);
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    EXPECT_TRUE(credentials->passwords().isEmpty());

    // Nothing was decided, so the next request asks again.
    prompt->setAnswer(account());
    EXPECT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    // One prompt for the failed attempt and one for this one.
    EXPECT_EQ(prompt->suggestions().size(), 2);
}

TEST_F(CalDAVEventStoreTest, MissingKeyringFailsTheRequestAndRemembersNothing)
{
    // The account itself is right, so the failure comes from the keyring alone, and the password
    // must not end up in the settings file instead.
    credentials->setUnavailable(true);
    auto store = makeStore();
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store->requestFullAccessToEvents()); }),
              CalendarStoreError::Case::keyringUnavailable);
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    settings->sync();
    EXPECT_FALSE(readTestFile(settings->fileName()).contains("secret"));
}

TEST_F(CalDAVEventStoreTest, PlainHttpOffLoopbackAndUnreachableServersFail)
{
    prompt->setAnswer(CalDAVAccount {.serverURL = QStringLiteral("http://caldav.example.com/"),
                                     .userName = QStringLiteral("alice"),
                                     .password = QStringLiteral("secret")});
    auto store = makeStore();
    // Plain HTTP to another host is turned down with a case of its own, distinct from a server
    // that cannot be reached.
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store->requestFullAccessToEvents()); }), CalendarStoreError::Case::insecureServer);

    // Plain HTTP on loopback is let through, so this attempt gets as far as connecting and fails
    // there. It uses the same store, which shows that the first failure did not block a second
    // prompt.
    prompt->setAnswer(CalDAVAccount {.serverURL = QStringLiteral("http://127.0.0.1:1/"),
                                     .userName = QStringLiteral("alice"),
                                     .password = QStringLiteral("secret")});
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store->requestFullAccessToEvents()); }), CalendarStoreError::Case::unreachable);
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    EXPECT_TRUE(credentials->passwords().isEmpty());
}

TEST_F(CalDAVEventStoreTest, CalendarsReportTheirWriteRights)
{
    // Both calendars carry the same title, so they can be told apart only by their URL; one has a
    // colour and the other none.
    server.addCalendar(QStringLiteral("mine"), QStringLiteral("开庭"), QColor(QStringLiteral("#1E7AF5")));
    server.addCalendar(QStringLiteral("readonly-shared"), QStringLiteral("开庭"), std::nullopt);
    auto store = makeStore();
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    const QList<CalDAVCalendar> calendars = awaitTask(store->calendars());
    ASSERT_EQ(calendars.size(), 2);
    // Looks a calendar up by its URL, since the order of the list is not relied on. A missing one
    // gives a default-constructed calendar, so the checks below never dereference `end()`.
    const auto byName = [&](const QString &collection) {
        const auto found = std::find_if(calendars.begin(), calendars.end(), [&](const CalDAVCalendar &calendar) {
            return calendar.identifier == server.calendarURL(collection);
        });
        return found == calendars.end() ? CalDAVCalendar {} : *found;
    };
    const CalDAVCalendar mine = byName(QStringLiteral("mine"));
    const CalDAVCalendar shared = byName(QStringLiteral("readonly-shared"));
    EXPECT_TRUE(mine.allowsContentModifications);
    EXPECT_EQ(mine.color, QColor(QStringLiteral("#1E7AF5")));
    EXPECT_EQ(shared.title, QStringLiteral("开庭"));
    EXPECT_FALSE(shared.allowsContentModifications);
    EXPECT_FALSE(shared.color);
    // Of the two, only this calendar can be written to, so it must be the one offered for new
    // events.
    EXPECT_EQ(awaitTask(store->defaultCalendarForNewEvents())->identifier, mine.identifier);
}

TEST_F(CalDAVEventStoreTest, RevokedPasswordAsksForAccessAgain)
{
    auto store = makeStore();
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    // The server now wants another password while the credential store still holds the old one, as
    // after a change made elsewhere.
    server.setPassword(QStringLiteral("changed"));
    auto later = makeStore();
    // This store signs in from what is remembered, and the server's rejection withdraws the grant.
    EXPECT_EQ(errorCaseOf([&] { awaitTask(later->calendars()); }), CalendarStoreError::Case::credentialsRejected);
    EXPECT_EQ(later->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    // The first store had been granted access, yet reports `notSignedIn` and not a second
    // rejection: the withdrawal reached it through the state the two stores share.
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store->calendars()); }), CalendarStoreError::Case::notSignedIn);
}

// The keyring's half of a sign-out, with what a kill would leave just before and just after its removal:
// the settings file as written so far and the passwords then.
class CutCredentialStore final : public CalendarCredentialStoring
{
public:
    struct Leftover {
        QByteArray settingsFile;
        QHash<QString, QString> passwords;
    };

    explicit CutCredentialStore(QString settingsFile)
        : m_settingsFile(std::move(settingsFile))
    {
    }

    QCoro::Task<> storePassword(QString account, QString password) override
    {
        return m_inner.storePassword(std::move(account), std::move(password));
    }
    QCoro::Task<std::optional<QString>> readPassword(QString account) override
    {
        return m_inner.readPassword(std::move(account));
    }
    QCoro::Task<> removePassword(QString account) override
    {
        // The removal is awaited between the two snapshots, so the first still holds the password
        // and the second is taken once it is really gone.
        cut();
        co_await m_inner.removePassword(std::move(account));
        cut();
    }

    // Reads the file from disk and not through `QSettings`, so a change the store has made but not
    // yet written out does not show, just as it would be lost in a kill.
    void cut() { leftovers.append({readTestFile(m_settingsFile), m_inner.passwords()}); }

    QList<Leftover> leftovers;

private:
    QString m_settingsFile;
    InMemoryCredentialStore m_inner;
};

// A sign-out ended at any step: the next start reads the account as connected only while its password is
// in the keyring; once it is not, the remembered server may stay as the next sign-in's suggestion.
TEST_F(CalDAVEventStoreTest, SignOutEndedAtAnyStepNeverLeavesAnAuthorizedAccountWithoutItsPassword)
{
    // Watches the file behind the same `settings` object the store writes to; another path would
    // record nothing of the sign-out.
    const auto cutting = std::make_shared<CutCredentialStore>(settings->fileName());
    auto store = std::make_unique<CalDAVEventStore>(cutting, prompt, CalDAVStoreOptions {.settings = settings});
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    // The state before the sign-out. With the two snapshots around the removal and the one after
    // `signOut` returns, that makes four.
    cutting->cut();
    awaitTask(store->signOut());
    cutting->cut();

    struct Expected {
        CalendarAuthorizationStatus status;
        bool password;
        bool account;
    };
    // One row per snapshot, in order: signed in, just before the password is removed, just after,
    // and signed out. The order they demand is grant first, password second, account last. Were
    // the password removed before the withdrawn grant reached the disk, the third row would read
    // `fullAccess` with no password behind it.
    const QList<Expected> expected {
        {CalendarAuthorizationStatus::fullAccess, true, true},
        {CalendarAuthorizationStatus::notDetermined, true, true},
        {CalendarAuthorizationStatus::notDetermined, false, true},
        {CalendarAuthorizationStatus::notDetermined, false, false},
    };
    // Stops here on a mismatch, because the loop indexes both lists with the same step; a second
    // removal during sign-out would also show up as extra snapshots.
    ASSERT_EQ(cutting->leftovers.size(), expected.size());
    const QString key = QStringLiteral("alice@127.0.0.1");
    for (qsizetype step = 0; step < expected.size(); ++step) {
        SCOPED_TRACE(step);
        const CutCredentialStore::Leftover &left = cutting->leftovers.at(step);
        // A fresh folder for each step, so that no settings carry over from the step before.
        QTemporaryDir restarted;
        const QString file = restarted.filePath(QStringLiteral("settings.ini"));
        writeTestFile(file, left.settingsFile);
        auto keyring = std::make_shared<InMemoryCredentialStore>();
        for (auto entry = left.passwords.cbegin(); entry != left.passwords.cend(); ++entry)
            awaitTask(keyring->storePassword(entry.key(), entry.value()));
        // Stands for the program's next start after a kill at this step. It gets no prompt because
        // the checks only query what was remembered, and the settings are opened after the file
        // has been written.
        const CalDAVEventStore next(
            keyring, nullptr,
            CalDAVStoreOptions {.settings = std::make_shared<QSettings>(file, QSettings::IniFormat)});

        EXPECT_EQ(next.authorizationStatus(), expected.at(step).status);
        EXPECT_EQ(left.passwords.contains(key), expected.at(step).password);
        EXPECT_EQ(next.accountServerURL().has_value(), expected.at(step).account);
    }
}

// The same calls on each kind of server.
class CalDAVServerEventStoreTest : public CalDAVServerTest
{
protected:
    // Takes the credentials, prompt and settings from the base fixture, which also provides the
    // server of the kind under test.
    std::unique_ptr<CalDAVEventStore> makeStore()
    {
        return std::make_unique<CalDAVEventStore>(credentials, prompt, CalDAVStoreOptions {.settings = settings});
    }
};

// Follows one event through its life: created in a new calendar, read back by identifier, found by
// time window, rewritten, and then written once more from an outdated copy.
TEST_P(CalDAVServerEventStoreTest, SavedEventReadsBackWithAlarmsAndGuardsAgainstStaleWrites)
{
    auto store = makeStore();
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    const QList<CalDAVSource> sources = awaitTask(store->sources());
    // The identifier is later cut at its slashes for the second part from the end, which is the
    // collection's name because a trailing slash leaves the last part empty: `/alice/abc/` gives
    // `abc`.
    const QString identifier = awaitTask(store->createCalendar(QStringLiteral("开庭"), sources.first(), QColor::fromRgbF(0.88f, 0.22f, 0.27f)));
    const std::optional<CalDAVCalendar> calendar = awaitTask(store->calendarWithIdentifier(identifier));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->title, QStringLiteral("开庭"));
    EXPECT_TRUE(calendar->allowsContentModifications);
    // The colour is an extension: read back as set where the server keeps it, else none.
    const std::optional<QString> storedColor = server->storedColor(identifier.section(QLatin1Char('/'), -2, -2));
    // Compares with what the server really stored, so a server that drops the colour passes as
    // long as the store reports none.
    EXPECT_EQ(calendar->color.has_value(), storedColor.has_value());
    if (calendar->color) {
        // 0.88, 0.22 and 0.27 of 255 round to 224, 56 and 69, which are E0, 38 and 45 in
        // hexadecimal; FF is the full alpha.
        EXPECT_EQ(CalDAVEventStore::colorText(*calendar->color), QStringLiteral("#E03845FF"));
    }

    // The zone is named, so the expected instant, 06:30 UTC, does not depend on the machine's own
    // zone.
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 30), QTimeZone("Asia/Shanghai"));
    CalDAVEvent event;
    event.calendar = calendar;
    // The title has a comma, the location a semicolon and the notes a line break, characters
    // iCalendar text has to escape; the read-back shows that they survive both ways.
    event.title = QStringLiteral("开庭：（2024）京0105民初12345号, 民间借贷纠纷");
    event.startAt = start;
    event.endAt = start.addSecs(3600);
    event.location = QStringLiteral("北京市朝阳区人民法院; 第一法庭");
    event.notes = QStringLiteral("法院传票自动识别\n案号：（2024）京0105民初12345号");
    event.alarmOffsets = {-604800, -86400};
    const CalDAVEvent saved = awaitTask(store->saveEvent(event));
    // The event was saved without an identifier, so the one returned is the only handle for
    // reading it back.
    ASSERT_TRUE(saved.identifier);

    const std::optional<CalDAVEvent> readBack = awaitTask(store->eventWithIdentifier(*saved.identifier));
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->title, event.title);
    EXPECT_EQ(readBack->startAt, start);
    EXPECT_EQ(readBack->endAt, start.addSecs(3600));
    EXPECT_EQ(readBack->location, event.location);
    EXPECT_EQ(readBack->notes, event.notes);
    // List equality covers the order as well, so both alarms must return as they were given.
    EXPECT_EQ(readBack->alarmOffsets, (QList<double> {-604800, -86400}));
    EXPECT_FALSE(readBack->isAllDay);
    ASSERT_TRUE(readBack->calendar);
    EXPECT_EQ(readBack->calendar->identifier, identifier);

    // The window runs from 14:28 to 14:32 and so takes in the start of the event, though not its
    // end at 15:30.
    const QList<CalDAVEvent> inWindow = awaitTask(store->events(start.addSecs(-120), start.addSecs(120), {*calendar}));
    ASSERT_EQ(inWindow.size(), 1);
    EXPECT_EQ(inWindow.first().identifier, saved.identifier);
    // From 16:30 to 16:33:20, an hour after the event has ended, so nothing may be found.
    EXPECT_TRUE(awaitTask(store->events(start.addSecs(7200), start.addSecs(7400), {*calendar})).isEmpty());

    // A rewrite based on what was read succeeds once; the copy read before it is then stale.
    CalDAVEvent rewrite = *readBack;
    // Made from the copy that was read, not from `event`, which has no identifier and would be
    // saved as new.
    rewrite.alarmOffsets = {-86400};
    const CalDAVEvent rewritten = awaitTask(store->saveEvent(rewrite));
    EXPECT_EQ(awaitTask(store->eventWithIdentifier(*saved.identifier))->alarmOffsets, QList<double> {-86400});
    // `readBack` still describes the event as it was before the rewrite. Saving it must fail, or
    // it would silently bring back the alarm that the rewrite took out.
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store->saveEvent(*readBack)); }), CalendarStoreError::Case::serverRefused);
}

// `nameOf` turns the kind of server into the test's suffix, so a failure names the server it
// happened on.
INSTANTIATE_TEST_SUITE_P(Servers, CalDAVServerEventStoreTest, testing::ValuesIn(calDAVServerKinds()),
                         [](const testing::TestParamInfo<CalDAVServerKind> &info) { return nameOf(info.param); });

} // namespace
