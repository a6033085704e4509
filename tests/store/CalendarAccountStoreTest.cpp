#include "HearingStoreFixture.h"

#include "common/AwaitTask.h"

namespace {

using Kind = ServiceConnectionState::Kind;

class CalendarAccountStoreTest : public HearingStoreFixture {};

TEST_F(CalendarAccountStoreTest, DeclineConnectAgainRecheckAndSignOut)
{
    const std::unique_ptr<DeliveryStore> store = makeStore({});
    prompt->setAnswer(std::nullopt);
    awaitTask(store->requestCalendarAccess());
    EXPECT_EQ(store->calendarConnectionState().kind, Kind::permissionRequired);

    prompt->setAnswer(account());
    awaitTask(store->reconnectCalendarAccount());
    EXPECT_EQ(store->calendarConnectionState().kind, Kind::available);
    EXPECT_TRUE(store->settings().calendarWriteEnabled);
    EXPECT_EQ(store->calendarAccountServerURL(), QUrl(server.baseURL()));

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
    credentials->setUnavailable(true);

    awaitTask(store->signOutCalendarAccount());

    EXPECT_EQ(store->calendarConnectionState().kind, Kind::failed);
    EXPECT_TRUE(store->calendarConnectionState().detail.startsWith(utf8("退出日历账户失败：")));
    EXPECT_EQ(store->calendarAccountServerURL(), QUrl(server.baseURL()));
    EXPECT_EQ(store->calendarAuthorizationStatus(), CalendarAuthorizationStatus::fullAccess);
}

} // namespace
