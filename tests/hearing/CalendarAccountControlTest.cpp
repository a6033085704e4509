#include "common/AwaitTask.h"
#include "common/FakeAccountPrompt.h"
#include "common/RadicaleServer.h"

#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QCoroTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Keeps its dialog open for a while, as a user would, counting how often it was shown.
class SlowAccountPrompt final : public CalendarAccountPrompting
{
public:
    explicit SlowAccountPrompt(CalDAVAccount answer) : m_answer(std::move(answer)) {}

    QCoro::Task<std::optional<CalDAVAccount>> promptForAccount(CalDAVAccount) override
    {
        ++shownCount;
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
        ASSERT_EQ(server.start(), QString());
        settings = std::make_shared<QSettings>(settingsFolder.filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat);
    }

    CalDAVAccount account() const
    {
        return CalDAVAccount{.serverURL = server.baseURL(), .userName = server.userName(), .password = server.password()};
    }

    std::unique_ptr<CalDAVEventStore> makeStore(std::shared_ptr<CalendarAccountPrompting> prompt)
    {
        return std::make_unique<CalDAVEventStore>(credentials, std::move(prompt),
                                                  CalDAVStoreOptions{.settings = settings});
    }

    RadicaleServer server;
    QTemporaryDir settingsFolder;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
};

TEST_F(CalendarAccountControlTest, ConnectingAgainAfterADeclineShowsTheDialogOnceMore)
{
    const auto prompt = std::make_shared<FakeAccountPrompt>(std::nullopt);
    const auto store = makeStore(prompt);
    EXPECT_FALSE(awaitTask(store->requestFullAccessToEvents()));
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::denied);
    // A plain request remembers the refusal and asks nobody.
    EXPECT_FALSE(awaitTask(store->requestFullAccessToEvents()));
    EXPECT_EQ(prompt->suggestions().size(), 1);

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
    EXPECT_EQ(awaitTask(store->recheck()), CalendarAuthorizationStatus::fullAccess);

    server.setPassword(QStringLiteral("changed"));
    try {
        awaitTask(store->recheck());
        ADD_FAILURE() << "the old password was accepted";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.errorCase(), CalendarStoreError::Case::credentialsRejected);
    }
    EXPECT_NE(store->authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
}

TEST_F(CalendarAccountControlTest, SigningOutForgetsTheAccountAndRemovesItsPassword)
{
    const auto prompt = std::make_shared<FakeAccountPrompt>(account());
    const auto store = makeStore(prompt);
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    ASSERT_FALSE(credentials->passwords().isEmpty());

    awaitTask(store->signOut());

    EXPECT_TRUE(credentials->passwords().isEmpty());
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    EXPECT_EQ(store->accountServerURL(), std::nullopt);
    EXPECT_THROW(awaitTask(store->sources()), CalendarStoreError);
}

TEST_F(CalendarAccountControlTest, ALockedKeyringKeepsTheAccount)
{
    const auto store = makeStore(std::make_shared<FakeAccountPrompt>(account()));
    ASSERT_TRUE(awaitTask(store->requestFullAccessToEvents()));
    credentials->setUnavailable(true);

    EXPECT_THROW(awaitTask(store->signOut()), CalendarStoreError);
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(store->accountServerURL(), QUrl(server.baseURL()));
}

TEST_F(CalendarAccountControlTest, TwoRequestsWhileTheDialogIsOpenShareOneAnswer)
{
    const auto prompt = std::make_shared<SlowAccountPrompt>(account());
    const auto store = makeStore(prompt);

    QCoro::Task<bool> first = store->requestFullAccessToEvents();
    QCoro::Task<bool> second = store->reconnect();
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_TRUE(awaitTask(std::move(second)));
    EXPECT_EQ(prompt->shownCount, 1);
    EXPECT_EQ(store->authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
}

} // namespace
