/*
 * Checks the calendar connection card for the connection states in its table, and the sentence
 * shown when the calendar cannot be opened. Each state passes through make twice, once with the
 * default account and once with another host as the account. The first pass compares exact texts,
 * action and tint; the second checks that the account's name replaces the iCloud wording.
 */
#include "ui/calendar/CalendarConnectionCardContent.h"
#include "ui/services/CalendarOpenFailureText.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Action = CalendarConnectionCardContent::Action;

struct ConnectionRow {
    const char *name;
    ServiceConnectionState state;
    const char *symbol;
    const char *stateWord;
    const char *detail;
    const char *actionTitle;
    // What a press leads to, apart from its title: while checking, the title still reads 连接日历 but
    // the action is none.
    Action action;
    bool showsSpinner;
    AppPalette::Token tint;
};

// Available, permission required and failed show the text carried by the state as their detail,
// while the other two have a fixed sentence. Permission required and failed share symbol, action
// and tint, so the state word and the detail are what separate them.
const ConnectionRow connectionRows[] = {
    {"available", ServiceConnectionState::available(QStringLiteral("已获完全访问")), "calendar.badge.checkmark", "已连接",
     "已获完全访问", "重新检查", Action::recheckAccount, false, AppPalette::positive},
    {"permissionRequired", ServiceConnectionState::permissionRequired(QStringLiteral("日历访问已被拒绝")),
     "calendar.badge.exclamationmark", "需授权", "日历访问已被拒绝", "查看授权", Action::showGuidance, false, AppPalette::brand},
    {"failed", ServiceConnectionState::failed(QStringLiteral("日历授权请求失败：超时")),
     "calendar.badge.exclamationmark", "连接异常", "日历授权请求失败：超时", "查看授权", Action::showGuidance, false, AppPalette::brand},
    {"notChecked", ServiceConnectionState::notChecked(), "calendar", "未检查",
     "尚未检查本机日历授权；连接不会创建日程。", "连接日历", Action::requestAccess, false, AppPalette::informational},
    {"checking", ServiceConnectionState::checking(), "calendar", "检查中", "正在检查日历完全访问权限。", "连接日历",
     Action::none, true, AppPalette::informational},
};

class CalendarConnectionCardContentTest : public testing::TestWithParam<ConnectionRow> {};

TEST_P(CalendarConnectionCardContentTest, MatchesTable)
{
    const ConnectionRow &row = GetParam();
    const CalendarConnectionCardContent content = CalendarConnectionCardContent::make(row.state);
    // No account is passed to make here, so this also fixes iCloud as the default name.
    EXPECT_EQ(content.title, QString::fromUtf8("iCloud“开庭”日历"));
    EXPECT_EQ(content.symbol, QString::fromUtf8(row.symbol));
    EXPECT_EQ(content.stateWord, QString::fromUtf8(row.stateWord));
    EXPECT_EQ(content.detail, QString::fromUtf8(row.detail));
    EXPECT_EQ(content.actionTitle, QString::fromUtf8(row.actionTitle));
    EXPECT_EQ(content.action, row.action);
    EXPECT_EQ(content.showsSpinner, row.showsSpinner);
    EXPECT_EQ(content.tint, row.tint);
}

INSTANTIATE_TEST_SUITE_P(Rows, CalendarConnectionCardContentTest, testing::ValuesIn(connectionRows),
                         [](const testing::TestParamInfo<ConnectionRow> &info) { return info.param.name; });

// The account's name goes into the failure sentence unchanged, be it a product name or a host, but
// is left out when no calendar application exists.
TEST(CalendarConnectionCardTexts, NothingOpenedIsSaidForTheAccount)
{
    using Outcome = CalendarApplicationOpener::Outcome;
    EXPECT_EQ(calendarOpenFailureText(Outcome::failed, QStringLiteral("iCloud")),
              QString::fromUtf8("无法打开日历，请在日历账户设置中确认 iCloud 日历已开启。"));
    EXPECT_EQ(calendarOpenFailureText(Outcome::failed, QStringLiteral("dav.example.org")),
              QString::fromUtf8("无法打开日历，请在日历账户设置中确认 dav.example.org 日历已开启。"));
    // No calendar application at all is said as such, whatever the account.
    for (const QString &account : {QStringLiteral("iCloud"), QStringLiteral("dav.example.org")})
        EXPECT_EQ(calendarOpenFailureText(Outcome::noApplication, account),
                  QString::fromUtf8("本机未找到日历应用，请先安装日历应用后再打开。"));
}

// Uses the same fixture class, so the rows instantiated above run through this test too, although
// it is defined after them.
TEST_P(CalendarConnectionCardContentTest, AnotherAccountReadsNoICloudWord)
{
    const CalendarConnectionCardContent content =
        CalendarConnectionCardContent::make(GetParam().state, QStringLiteral("dav.example.org"));
    EXPECT_EQ(content.title, QString::fromUtf8("dav.example.org“开庭”日历"));
    // Covers the detail and the button title as well as the heading, so a fixed sentence that
    // names iCloud would fail here for another account.
    for (const QString &text : {content.title, content.stateWord, content.detail, content.actionTitle})
        EXPECT_FALSE(text.contains(QStringLiteral("iCloud"))) << text.toStdString();
}

} // namespace
