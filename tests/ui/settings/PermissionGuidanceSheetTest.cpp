/*
 * Tests the help sheet for a refused data connection: the texts it is built from, how its button
 * reacts to what the navigator reports, and the rule for when it may close. The sheet tests pass
 * in a SystemSettingsNavigator made of two lambdas, so a click meets a scripted outcome.
 * guidanceWatch is tested as a plain function of what was seen before and the state now.
 */
#include "ui/settings/PermissionGuidanceContent.h"
#include "ui/settings/PermissionGuidanceSheet.h"

#include "common/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct GuidanceRow {
    const char *name;
    DataConnectionGuidance guidance;
    int stepCount;
    const char *buttonTitle;
};

const GuidanceRow guidanceRows[] = {
    {"calendar", DataConnectionGuidance::calendar, 4, "重新连接日历"},
    {"messages", DataConnectionGuidance::messages, 3, "选择数据库文件"},
};

class GuidanceContentTest : public testing::TestWithParam<GuidanceRow> {};

TEST_P(GuidanceContentTest, NamesTheAppAndOnlyThisDesktopsPlaces)
{
    const PermissionGuidanceContent content = permissionGuidanceContent(GetParam().guidance);
    EXPECT_EQ(content.steps.size(), GetParam().stepCount);
    EXPECT_EQ(content.openButtonTitle, QString::fromUtf8(GetParam().buttonTitle));
    EXPECT_TRUE(content.steps.join(QString()).contains(QStringLiteral("泰萨伦")));
    // Joined into one string so that one search covers the title, the explanation, the steps and
    // the manual path.
    const QString all = content.title + content.explanation + content.steps.join(QString()) + content.manualPath;
    for (const char *absent : {"macOS", "系统设置", "完全磁盘访问", "隐私与安全性"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(navigationFailureNote(GetParam().guidance).startsWith(QStringLiteral("未能自动打开，请手动前往：")));
}

// The name field becomes the test's suffix, and GoogleTest accepts only unique names of letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Rows, GuidanceContentTest, testing::ValuesIn(guidanceRows),
                         [](const testing::TestParamInfo<GuidanceRow> &info) { return info.param.name; });

TEST(PermissionGuidanceSheetTest, TheButtonCallsTheNavigatorAndShowsThePathOnlyAfterAFailure)
{
    // Captured by reference, so changing it between clicks changes what the same navigator reports
    // next.
    SystemSettingsNavigator::Outcome outcome = SystemSettingsNavigator::Outcome::failed;
    QList<DataConnectionGuidance> asked;
    PermissionGuidanceSheet sheet(DataConnectionGuidance::calendar,
                                  SystemSettingsNavigator([](const QUrl &) { return false; },
                                                          [&](DataConnectionGuidance guidance) {
                                                              asked.append(guidance);
                                                              return outcome;
                                                          }));
    // A child widget counts as visible only while its window is shown, so without this the checks
    // on the note would say nothing.
    sheet.show();
    auto *button = sheet.findChild<QPushButton *>(QStringLiteral("openSystemSettingsButton"));
    auto *note = sheet.findChild<QWidget *>(QStringLiteral("guidanceFailureNote"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    // Step labels are numbered from 1: calendar has four steps, so guidanceStep4 exists and
    // guidanceStep5 does not.
    EXPECT_NE(sheet.findChild<QLabel *>(QStringLiteral("guidanceStep4")), nullptr);
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("guidanceStep5")), nullptr);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(asked, QList<DataConnectionGuidance>{DataConnectionGuidance::calendar});
    EXPECT_TRUE(sheet.navigationFailed());
    EXPECT_TRUE(note->isVisible());

    // A later success must take back the failed state and hide the note again, without closing the
    // sheet.
    outcome = SystemSettingsNavigator::Outcome::opened;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(sheet.navigationFailed());
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open either way";
}

// Cancelled is a third outcome beside failed and opened: the user backed out, so the path to go to
// by hand must not appear.
TEST(PermissionGuidanceSheetTest, ACancelledChoiceChangesNothingAndSaysNothing)
{
    PermissionGuidanceSheet sheet(DataConnectionGuidance::messages,
                                  SystemSettingsNavigator([](const QUrl &) { return false; }, [](DataConnectionGuidance) {
                                      return SystemSettingsNavigator::Outcome::cancelled;
                                  }));
    sheet.show();
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("openSystemSettingsButton")), Qt::LeftButton);
    EXPECT_FALSE(sheet.navigationFailed());
    EXPECT_FALSE(sheet.findChild<QWidget *>(QStringLiteral("guidanceFailureNote"))->isVisible());
}

TEST(PermissionGuidanceContentTest, TheManualPathNamesTheDatabaseFileInUse)
{
    const QString path = QStringLiteral("/home/user/备份/sms.db");
    EXPECT_EQ(permissionGuidanceContent(DataConnectionGuidance::messages, path).manualPath,
              QStringLiteral("文件管理器 → /home/user/备份/sms.db"));
    // The note is the fixed lead-in followed by the same manual path, so both must carry the path
    // passed in.
    EXPECT_EQ(navigationFailureNote(DataConnectionGuidance::messages, path),
              QStringLiteral("未能自动打开，请手动前往：文件管理器 → /home/user/备份/sms.db"));
}

struct WatchRow {
    const char *name;
    bool sawUnavailable;
    ServiceConnectionState::Kind now;
    GuidanceWatch expected;
};

// Expected is the flag to remember, then whether to close. A check in progress with false gives
// {true, false}; feeding that true back with available gives {true, true}, and the sheet closes.
// Available with false stays open, as the help was opened over a working connection.
const WatchRow watchRows[] = {
    {"connectedAfterARefusalCloses", true, ServiceConnectionState::Kind::available, {true, true}},
    {"stillRefusedStays", true, ServiceConnectionState::Kind::permissionRequired, {true, false}},
    {"helpOverAConnectionStays", false, ServiceConnectionState::Kind::available, {false, false}},
    {"checkingIsRememberedAsUnavailable", false, ServiceConnectionState::Kind::checking, {true, false}},
};

class GuidanceWatchTest : public testing::TestWithParam<WatchRow> {};

TEST_P(GuidanceWatchTest, ClosesOnceTheConnectionTurnsAvailable)
{
    EXPECT_EQ(guidanceWatch(GetParam().sawUnavailable, GetParam().now), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, GuidanceWatchTest, testing::ValuesIn(watchRows),
                         [](const testing::TestParamInfo<WatchRow> &info) { return info.param.name; });

} // namespace
