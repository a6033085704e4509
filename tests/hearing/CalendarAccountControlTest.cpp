/*
 * Drives a CalDAVEventStore against a running Radicale server through its account actions:
 * connecting, declining, reconnecting, rechecking and signing out. The first fixture works on an
 * ordinary settings file and checks answers, authorization status, account URL and stored
 * passwords after an action. The parameterized suite at the end runs an action twice, once on a
 * plain file and once on a mounted disk whose flushes are held, and compares the two resulting
 * AccountView values. Both fixtures skip without Radicale and start the server in SetUp, before an
 * account is built from its address.
 */
#include "CalendarErrorCase.h"

#include "common/AwaitTask.h"
#include "common/FakeAccountPrompt.h"
#include "common/HeldFlushes.h"
#include "common/RadicaleServer.h"
#include "common/TestMount.h"

#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QCoroTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Keeps its dialog open for a while, as a user would, counting how often it was shown.
class SlowAccountPrompt final : public CalendarAccountPrompting
{
public:
    explicit SlowAccountPrompt(CalDAVAccount answer) : m_answer(std::move(answer)) {}

    QCoro::Task<std::optional<CalDAVAccount>> promptForAccount(CalDAVAccount) override
    {
        // Counted before the first suspension, so a dialog that is still waiting is already
        // included.
        ++shownCount;
        // This suspension leaves time for a second request to arrive while the first is still
        // waiting for its answer.
        co_await QCoro::sleepFor(200ms);
        const std::optional<CalDAVAccount> answer = m_answer;
        co_return answer;
    }

    int shownCount = 0;

private:
    CalDAVAccount m_answer;
};

class CalendarAccountControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!RadicaleServer::isInstalled())
            GTEST_SKIP() << "radicale is not installed (scripts/install-deps installs it)";
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server.
        ASSERT_EQ(server.start(), QString());
        settings = std::make_shared<QSettings>(settingsFolder.filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat);
    }

    CalDAVAccount account() const
    {
        return CalDAVAccount{.serverURL = server.baseURL(), .userName = server.userName(), .password = server.password()};
    }

    // The store shares the fixture's credentials and settings, which lets a test read the stored
    // passwords or lock the keyring behind the store's back.
    std::unique_ptr<CalDAVEventStore> makeStore(std::shared_ptr<CalendarAccountPrompting> prompt)
    {
        return std::make_unique<CalDAVEventStore>(credentials, std::move(prompt),
                                                  CalDAVStoreOptions{.settings = settings});
    }

    RadicaleServer server;
    // Declared before `settings`, so it is destroyed after it: QSettings writes pending changes in
    // its destructor and still needs the folder then.
    QTemporaryDir settingsFolder;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
};

TEST_F(CalendarAccountControlTest, ConnectingAgainAfterADeclineShowsTheDialogOnceMore)
{
    // An empty answer stands for the user declining the dialog.
    const auto prompt = std::make_shared<FakeAccountPrompt>(std::nullopt);
    const auto store = makeStore(prompt);
    EXPECT_FALSE(awaitTask(store->requestFullAccessToEvents()));
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::denied);
    // A plain request remembers the refusal and asks nobody.
    EXPECT_FALSE(awaitTask(store->requestFullAccessToEvents()));
    // Two requests, one suggestion: the second was answered from the remembered refusal.
    EXPECT_EQ(prompt->suggestions().size(), 1);

    // The refusal is still in force here. reconnect() asks in spite of it, which takes the number
    // of suggestions from 1 to 2, and the new answer replaces the denial.
    prompt->setAnswer(account());
    EXPECT_TRUE(awaitTask(store->reconnect()));
    EXPECT_EQ(prompt->suggestions().size(), 2);
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(store->accountServerURL(), QUrl(server.baseURL()));
}

TEST_F(CalendarAccountControlTest, ARecheckNoticesAPasswordChangedOnTheServer)
{
    const auto store = makeStore(std::make_shared<FakeAccountPrompt>(account()));
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    // Rechecking with the right password first shows that the rejection below comes from the
    // change on the server and not from recheck() itself.
    EXPECT_EQ(awaitTask(store->recheck()), CalendarAuthorizationStatus::fullAccess);

    server.setPassword(QStringLiteral("changed"));
    try {
        awaitTask(store->recheck());
        // Reached only when recheck() returns normally. An exception of another type is not caught
        // here and fails the test through gtest.
        ADD_FAILURE() << "the old password was accepted";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.errorCase(), CalendarStoreError::Case::credentialsRejected);
    }
    // Rules out fullAccess without fixing which status takes its place.
    EXPECT_NE(store->authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
}

TEST_F(CalendarAccountControlTest, SigningOutForgetsTheAccountAndRemovesItsPassword)
{
    const auto prompt = std::make_shared<FakeAccountPrompt>(account());
    const auto store = makeStore(prompt);
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    // Makes sure a password was stored at all, otherwise the check for an empty store after
    // signing out would prove nothing.
    ASSERT_FALSE(credentials->passwords().isEmpty());

    awaitTask(store->signOut());

    EXPECT_TRUE(credentials->passwords().isEmpty());
    // Signing out leads back to the state before any answer, not to the `denied` that a refusal
    // leaves behind.
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    EXPECT_EQ(store->accountServerURL(), std::nullopt);
    EXPECT_THROW(awaitTask(store->sources()), CalendarStoreError);
}

TEST_F(CalendarAccountControlTest, ALockedKeyringKeepsTheAccount)
{
    const auto store = makeStore(std::make_shared<FakeAccountPrompt>(account()));
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    // Locked only after connecting, because connecting has to store the password first.
    credentials->setLocked(true);

    // The password cannot be removed, so signing out fails as a whole: status and server URL stay
    // as they were instead of leaving an account that is half forgotten.
    EXPECT_EQ(errorCaseOf([&] { awaitTask(store->signOut()); }), CalendarStoreError::Case::keyringLockedForRemoval);
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(store->accountServerURL(), QUrl(server.baseURL()));
}

TEST_F(CalendarAccountControlTest, TwoRequestsWhileTheDialogIsOpenShareOneAnswer)
{
    const auto prompt = std::make_shared<SlowAccountPrompt>(account());
    const auto store = makeStore(prompt);

    // A QCoro::Task starts running when it is called, so both actions are under way before either
    // is awaited. Awaiting the first before calling the second would close the dialog too early
    // for this test.
    QCoro::Task<bool> first = store->requestFullAccessToEvents();
    QCoro::Task<bool> second = store->reconnect();
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_TRUE(awaitTask(std::move(second)));
    // reconnect() shows a new dialog after a refusal, yet here it joins the one already open and
    // takes its answer.
    EXPECT_EQ(prompt->shownCount, 1);
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
}

// An account action's outcome as the window reads it afterwards.
struct AccountView {
    QString outcome;
    CalendarAuthorizationStatus status = CalendarAuthorizationStatus::notDetermined;
    // Empty when no account is connected.
    QString server;
    qsizetype passwordCount = 0;
    // Memberwise comparison, so a single EXPECT_EQ covers text, status, server and password count
    // together.
    bool operator==(const AccountView &) const = default;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AccountView. Without it a failed comparison would print the raw bytes of the object.
void PrintTo(const AccountView &view, std::ostream *stream)
{
    *stream << view.outcome.toStdString() << ", status " << int(view.status) << ", server \""
            << view.server.toStdString() << "\", " << view.passwordCount << " password(s)";
}

const QString serverPassword = QStringLiteral("secret");

// One account on one settings file, as the window's calendar store keeps it.
struct AccountBench {
    AccountBench(RadicaleServer &server, const QString &settingsFile)
        : server(server)
        , account{.serverURL = server.baseURL(), .userName = server.userName(), .password = serverPassword}
        , settings(std::make_shared<QSettings>(settingsFile, QSettings::IniFormat))
        , prompt(std::make_shared<FakeAccountPrompt>(account))
        , store(credentials, prompt, CalDAVStoreOptions{.settings = settings})
    {
        // The two benches of a row share one server, and the recheck row leaves it with a changed
        // password. Setting it again here lets the second bench connect with the account it was
        // built with.
        server.setPassword(serverPassword);
    }

    AccountView view(QString outcome) const
    {
        const std::optional<QUrl> url = store.accountServerURL();
        return AccountView{.outcome = std::move(outcome),
                           .status = store.authorizationStatus(),
                           .server = url ? url->toString() : QString(),
                           .passwordCount = credentials->passwords().size()};
    }

    // Held by reference, so the server must outlive the bench, and a password change made through
    // one bench stays in force on the shared server.
    RadicaleServer &server;
    // Members are initialized in declaration order: `prompt` reads `account`, and `store` reads
    // `settings`, `credentials` and `prompt`, so the store has to come last.
    CalDAVAccount account;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<FakeAccountPrompt> prompt;
    CalDAVEventStore store;
};

// Turns the result of any account action into text, so that tasks of bool, status and void fit the
// one signature of HeldAccountRow::act. A granted request gives "answered 1", a declined one
// "answered 0", and signing out gives "done". The task is taken by value and so lives in this
// coroutine's frame while it is awaited.
template<typename T>
QCoro::Task<QString> outcomeOf(QCoro::Task<T> action)
{
    try {
        // A void task has no value to store, so the other branch must not be instantiated for it.
        if constexpr (std::is_void_v<T>) {
            co_await std::move(action);
            co_return QStringLiteral("done");
        } else {
            const T answer = co_await std::move(action);
            co_return QStringLiteral("answered %1").arg(int(answer));
        }
    } catch (const CalendarStoreError &error) {
        // A store error becomes part of the compared outcome instead of ending the test; the
        // recheck row relies on this.
        co_return error.message();
    }
}

struct HeldAccountRow {
    const char *name;
    // Brings the account to where the action starts; nothing is held yet.
    std::function<void(AccountBench &)> prepare;
    // Starts the action and returns its task without waiting, so the caller decides under which
    // conditions it is awaited.
    std::function<QCoro::Task<QString>(AccountBench &)> act;
};

const HeldAccountRow heldAccountRows[] = {
    {"connecting", [](AccountBench &) {},
     [](AccountBench &bench) { return outcomeOf(bench.store.requestFullAccessToEvents()); }},
    {"declining", [](AccountBench &bench) { bench.prompt->setAnswer(std::nullopt); },
     [](AccountBench &bench) { return outcomeOf(bench.store.requestFullAccessToEvents()); }},
    {"reconnectingAfterADecline",
     [](AccountBench &bench) {
         // Declines once and then swaps the answer, so that reconnect() starts from a remembered
         // refusal but meets a prompt that now gives the account.
         bench.prompt->setAnswer(std::nullopt);
         ASSERT_FALSE(awaitTask(bench.store.requestFullAccessToEvents()));
         bench.prompt->setAnswer(bench.account);
     },
     [](AccountBench &bench) { return outcomeOf(bench.store.reconnect()); }},
    {"recheckingAPasswordChangedOnTheServer",
     [](AccountBench &bench) {
         // The account must connect with the old password before the server changes it, otherwise
         // there would be nothing to recheck.
         ASSERT_TRUE(awaitTask(bench.store.requestFullAccessToEvents()));
         bench.server.setPassword(QStringLiteral("changed"));
     },
     [](AccountBench &bench) { return outcomeOf(bench.store.recheck()); }},
    {"signingOut", [](AccountBench &bench) { ASSERT_TRUE(awaitTask(bench.store.requestFullAccessToEvents())); },
     [](AccountBench &bench) { return outcomeOf(bench.store.signOut()); }},
};

class HeldAccountFlushTest : public testing::TestWithParam<HeldAccountRow>
{
protected:
    void SetUp() override
    {
        if (!RadicaleServer::isInstalled())
            GTEST_SKIP() << "radicale is not installed (scripts/install-deps installs it)";
        if (const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling); !reason.isEmpty())
            GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
        ASSERT_EQ(server.start(), QString());
    }

    RadicaleServer server;
    QTemporaryDir folder;
};

// An account action whose settings file lies on a disk whose flushes are held: the window's thread goes on
// turning its event loop while the settings' flush waits, and once the flushes go on the action's outcome,
// the status and the account the window reads are those of the same action on a disk nothing held.
TEST_P(HeldAccountFlushTest, TheEventLoopTurnsWhileTheSettingsFlushWaitsAndTheOutcomeIsTheSame)
{
    const HeldAccountRow &row = GetParam();
    AccountView expected;
    {
        // The inner scope destroys the reference bench, with its store and settings, before the
        // held run starts.
        AccountBench reference(server, folder.filePath(QStringLiteral("unhindered.ini")));
        row.prepare(reference);
        // An ASSERT inside `prepare` returns only from that lambda, so the test has to look for
        // the failure itself before going on.
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        expected = reference.view(awaitTask(row.act(reference)));
    }

    const QString backing = folder.filePath(QStringLiteral("backing"));
    ASSERT_TRUE(QDir().mkpath(backing));
    // Declared before `held`, so the bench and its QSettings are destroyed while the mount object
    // still exists.
    TestMount disk(TestMount::Kind::stalling, backing, folder.filePath(QStringLiteral("Disk")));
    ASSERT_TRUE(disk.isMounted()) << disk.skipReason().toStdString();
    AccountBench held(server, disk.path() + QStringLiteral("/settings.ini"));
    row.prepare(held);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // The action is passed as a callable, so that it starts inside the helper and not before it.
    const QString outcome = awaitWithFlushesHeld<QString>(disk, [&row, &held] { return row.act(held); });
    EXPECT_EQ(held.view(outcome), expected);
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HeldAccountFlushTest, testing::ValuesIn(heldAccountRows),
                         [](const testing::TestParamInfo<HeldAccountRow> &info) { return info.param.name; });

} // namespace
