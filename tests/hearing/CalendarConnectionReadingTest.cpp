/*
 * Checks how a calendar permission state becomes a connection reading, which pairs a write flag
 * with a state kind and a message. The table-driven test sends raw status numbers through
 * forStatus, while a second test covers the readings made after an access request is granted,
 * refused, rejected for its password or failed. In both, writing is enabled just when full access
 * is held.
 */
#include "common/TestSupport.h"
#include "hearing/CalendarConnectionReading.h"

#include <gtest/gtest.h>

namespace {

struct StatusRow {
    const char *name;
    // Kept as a plain int and cast in the test, so the table can also hold a number such as 9,
    // which must read the same as 1.
    int status;
    bool writeEnabled;
    ServiceConnectionState::Kind kind;
    const char *detail;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter; without it a
// failure would show the row's bytes.
void PrintTo(const StatusRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Write-only access (4) leaves the flag off, because existing events cannot be searched for
// duplicates without read access.
const StatusRow statusRows[] = {
    {"notDetermined", 0, false, ServiceConnectionState::Kind::notChecked, ""},
    {"restricted", 1, false, ServiceConnectionState::Kind::permissionRequired, "日历账户限制了日历访问，请检查账户权限或隐私设置"},
    {"denied", 2, false, ServiceConnectionState::Kind::permissionRequired, "日历访问已被拒绝，请在日历账户中重新允许"},
    {"fullAccess", 3, true, ServiceConnectionState::Kind::available, "已获完全访问，可在后续写入前检查重复日程"},
    {"writeOnly", 4, false, ServiceConnectionState::Kind::permissionRequired, "当前仅允许写入，无法查重；请授予日历完全访问"},
    {"futureValueCountsAsRestricted", 9, false, ServiceConnectionState::Kind::permissionRequired, "日历账户限制了日历访问，请检查账户权限或隐私设置"},
};

class CalendarConnectionStatusTest : public testing::TestWithParam<StatusRow> {};

TEST_P(CalendarConnectionStatusTest, MatchesTable)
{
    const StatusRow &row = GetParam();
    const CalendarConnectionReading reading = CalendarConnectionReading::forStatus(static_cast<CalendarAuthorizationStatus>(row.status));
    EXPECT_EQ(reading.calendarWriteEnabled, row.writeEnabled);
    EXPECT_EQ(reading.state.kind, row.kind);
    EXPECT_EQ(reading.state.detail, QString::fromUtf8(row.detail));
}

INSTANTIATE_TEST_SUITE_P(Rows, CalendarConnectionStatusTest, testing::ValuesIn(statusRows),
                         [](const testing::TestParamInfo<StatusRow> &info) { return info.param.name; });

TEST(CalendarConnectionReadingTest, RequestOutcomes)
{
    // The extra parentheses keep the commas of the braced value from being taken as macro argument
    // separators.
    EXPECT_EQ(CalendarConnectionReading::afterRequest(true),
              (CalendarConnectionReading {true, ServiceConnectionState::available(QStringLiteral("已获完全访问，可在后续写入前检查重复日程"))}));
    EXPECT_EQ(CalendarConnectionReading::afterRequest(false),
              (CalendarConnectionReading {false, ServiceConnectionState::permissionRequired(QStringLiteral("未授予日历完全访问，请在日历账户中允许"))}));
    EXPECT_EQ(CalendarConnectionReading::afterRejectedPassword(),
              (CalendarConnectionReading {false, ServiceConnectionState::permissionRequired(QStringLiteral("日历服务器拒绝了该账户的密码，未授予日历完全访问"))}));
    // The caller's reason is appended to a fixed prefix, and the kind is failed rather than
    // permissionRequired.
    EXPECT_EQ(CalendarConnectionReading::afterFailedRequest(QStringLiteral("无法连接日历服务器：超时")),
              (CalendarConnectionReading {false, ServiceConnectionState::failed(QStringLiteral("日历授权请求失败：无法连接日历服务器：超时"))}));
}

} // namespace
