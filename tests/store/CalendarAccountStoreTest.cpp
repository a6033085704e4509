/*
 * Drives the calendar account through connecting, rechecking and signing out, against the
 * fixture's server, account prompt and credential store. Each test changes what one of these will
 * answer, calls the store, and then compares the connection state with what is still remembered of
 * the account. The steps build on one another, since a recheck or sign-out needs the account
 * connected earlier in the same test.
 */
#include "HearingStoreFixture.h"

#include "common/AwaitTask.h"

namespace {

using Kind = ServiceConnectionState::Kind;

class CalendarAccountStoreTest : public HearingStoreFixture {};

TEST_F(CalendarAccountStoreTest, DeclineConnectAgainRecheckAndSignOut)
{
    const std::unique_ptr<DeliveryStore> store = makeStore({});
    // An empty answer stands for a user who declines the prompt; that ends in permissionRequired,
    // not in a failure.
    prompt->setAnswer(std::nullopt);
    awaitTask(store->requestCalendarAccess());
    EXPECT_EQ(store->calendarConnectionState().kind, Kind::permissionRequired);

    prompt->setAnswer(account());
    awaitTask(store->reconnectCalendarAccount());
    EXPECT_EQ(store->calendarConnectionState().kind, Kind::available);
    EXPECT_TRUE(store->settings().calendarWriteEnabled);
    EXPECT_EQ(store->calendarAccountServerURL(), QUrl(server.baseURL()));

    // The server now refuses the password stored when connecting. The recheck has to ask for
    // permission again and switch calendar writing off.
    server.setPassword(QStringLiteral("changed"));
    awaitTask(store->recheckCalendarAccount());
    EXPECT_EQ(store->calendarConnectionState().kind, Kind::permissionRequired);
    EXPECT_FALSE(store->settings().calendarWriteEnabled);

    awaitTask(store->signOutCalendarAccount());
    EXPECT_EQ(store->calendarConnectionState().kind, Kind::notChecked);
    EXPECT_TRUE(credentials->passwords().isEmpty());
    EXPECT_EQ(store->calendarAccountServerURL(), std::nullopt);
}

TEST_F(CalendarAccountStoreTest, ALockedKeyringIsReportedAndTheAccountKept)
{
    const std::unique_ptr<DeliveryStore> store = makeStore({});
    awaitTask(store->requestCalendarAccess());
    ASSERT_EQ(store->calendarConnectionState().kind, Kind::available);
    // Copied before the keyring is locked, to show below that the refused sign-out left the stored
    // password alone.
    const QHash<QString, QString> stored = credentials->passwords();
    credentials->setLocked(true);

    // Signing out has to delete the password, which a locked keyring prevents. Server address and
    // authorization must survive, or the retry after unlocking would have no account to sign out.
    awaitTask(store->signOutCalendarAccount());

    EXPECT_EQ(store->calendarConnectionState(),
              ServiceConnectionState::failed(
                  utf8("退出日历账户失败：系统密钥环已锁定，日历密码仍在其中，未能删除；请解锁密钥环后重试。")));
    EXPECT_EQ(store->calendarAccountServerURL(), QUrl(server.baseURL()));
    EXPECT_EQ(store->calendarAuthorizationStatus(), CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(credentials->passwords(), stored);

    // A check that cannot read the password says so and forgets nothing.
    awaitTask(store->recheckCalendarAccount());
    EXPECT_EQ(store->calendarConnectionState(),
              ServiceConnectionState::failed(
                  utf8("日历授权请求失败：系统密钥环已锁定，未能读取日历密码；请解锁密钥环后重试。")));
    EXPECT_EQ(store->calendarAuthorizationStatus(), CalendarAuthorizationStatus::fullAccess);

    credentials->setLocked(false);
    awaitTask(store->signOutCalendarAccount());
    EXPECT_EQ(store->calendarConnectionState().kind, Kind::notChecked);
    EXPECT_TRUE(credentials->passwords().isEmpty());
    EXPECT_EQ(store->calendarAccountServerURL(), std::nullopt);
}

} // namespace
