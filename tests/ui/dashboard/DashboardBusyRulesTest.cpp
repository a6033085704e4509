/*
 * Checks three sets of dashboard rules against tables: what is disabled or shown while work runs,
 * which sections a task belongs to, and how the page is divided into header, rows and column. A
 * table row holds a name, an input and the expected result, and googletest runs each row as a test
 * of its own. The tests create no widget and no store; they hand plain values to the rules and
 * compare what comes back, so a new case is a new row.
 */
#include "common/TestSupport.h"
#include "ui/dashboard/DashboardBusyRules.h"
#include "ui/dashboard/DashboardNavigation.h"
#include "ui/dashboard/DashboardPageGeometry.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using SyncKind = DeliverySyncState::Kind;

// Input fields that a row leaves out keep their defaults, and the nothingRunning row pins what
// those mean: nothing disabled and no card. A flag is thus tested alone unless a row names two.
struct BusyRow {
    // Becomes the last part of the test's name, so it must be unique within its table and hold no
    // spaces or hyphens, which googletest rejects.
    const char *name;
    DashboardBusyInput input;
    DashboardBusyState expected;
};

// The wording is written out here instead of being taken from the rules, so a change of text has
// to be made in both places. The strings stand above busyRows because the table copies them at
// start-up, and the globals of a file are initialised from top to bottom.
const QString processNewHelp = QStringLiteral("仅处理上次成功检查后新到的 12368 短信；日常使用请选择此项");
const QString processAllHelp = QStringLiteral("完整处理所有送达：重新读取全部 12368 短信并补扫历史待处理事项");
// Replaces the help of both buttons while a re-index holds the runs back. A run already under way
// takes precedence: with isProcessingDeliveries and isReindexingCaseRoot both set, the usual two
// texts are expected.
const QString waitingForIndex = QStringLiteral("正在重新建立案件目录索引；完成前处理按钮保持禁用");

// Columns of the result: processing, runs disabled, paste disabled, card shown, the two buttons' help.
const BusyRow busyRows[] = {
    {"nothingRunning", {}, {false, false, false, false, processNewHelp, processAllHelp}},
    {"processingRun", {.isProcessingDeliveries = true}, {true, true, true, true, processNewHelp, processAllHelp}},
    {"syncOnly", {.syncState = SyncKind::syncing}, {true, true, true, true, processNewHelp, processAllHelp}},
    {"downloadFromAnotherPage", {.hasActiveDownload = true}, {true, true, true, false, processNewHelp, processAllHelp}},
    {"archiveDisablesOnlyPaste", {.hasActiveArchive = true}, {false, false, true, false, processNewHelp, processAllHelp}},
    // The start-up re-check of the case root (or any re-index): the runs wait and say for what.
    {"reindexWaitsRuns", {.isReindexingCaseRoot = true}, {false, true, true, false, waitingForIndex, waitingForIndex}},
    {"reindexAfterAFailedRefusalKeepsTheCard",
     {.syncState = SyncKind::failed, .isReindexingCaseRoot = true},
     {false, true, true, true, waitingForIndex, waitingForIndex}},
    {"reindexDuringARunSaysNothingOfTheIndex",
     {.isProcessingDeliveries = true, .isReindexingCaseRoot = true},
     {true, true, true, true, processNewHelp, processAllHelp}},
    // Before the start-up has the tasks, the cursor and the case root, and while a switch of the Messages
    // database writes: nothing may read or import; a switch leaves pasting alone.
    {"startUpWaitsRunsAndPaste", {.isPreparingLocalServices = true}, {false, true, true, false, processNewHelp, processAllHelp}},
    {"startUpWithASavedCaseRoot",
     {.isReindexingCaseRoot = true, .isPreparingLocalServices = true},
     {false, true, true, false, waitingForIndex, waitingForIndex}},
    {"switchWaitsRuns", {.isSwitchingMessagesDatabase = true}, {false, true, false, false, processNewHelp, processAllHelp}},
    {"summaryShowsCard", {.hasLastAutomationSummary = true}, {false, false, false, true, processNewHelp, processAllHelp}},
    {"succeededSyncShowsCard", {.syncState = SyncKind::succeeded}, {false, false, false, true, processNewHelp, processAllHelp}},
    {"failedSyncShowsCard", {.syncState = SyncKind::failed}, {false, false, false, true, processNewHelp, processAllHelp}},
};

class DashboardBusyTest : public testing::TestWithParam<BusyRow> {};

TEST_P(DashboardBusyTest, MatchesTable)
{
    // Compares the whole state, so a row also fails when a flag it is not about changes. For
    // archiveDisablesOnlyPaste that means processing and the disabled runs must stay false while
    // paste is disabled.
    EXPECT_EQ(dashboardBusyState(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, DashboardBusyTest, testing::ValuesIn(busyRows),
                         [](const testing::TestParamInfo<BusyRow> &info) { return info.param.name; });

struct SectionRow {
    const char *name;
    DeliveryTask task;
    // Depends on the archive audit as well as the status. A completed task whose audit is complete
    // or not recorded is listed under archived; with an incomplete audit it is listed among the
    // downloaded ones.
    AppSection listing;
    // Inbox for the statuses in the table other than ignored. The two ignored rows expect the same
    // section here as in listing.
    AppSection showing;
};

// The date itself is not checked. That finalIgnoredAt is set is the one difference between the two
// ignored rows, and it moves the task from ignored to finallyIgnored.
const QDateTime someTime = QDateTime(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc());

// Designated initialisers must follow the order in which DeliveryTask declares its fields, which
// is why finalIgnoredAt comes before status.
const SectionRow sectionRows[] = {
    {"pendingReview", {.status = DeliveryTaskStatus::pendingReview}, AppSection::review, AppSection::inbox},
    {"readyToDownload", {.status = DeliveryTaskStatus::readyToDownload}, AppSection::inbox, AppSection::inbox},
    {"downloaded", {.status = DeliveryTaskStatus::downloaded}, AppSection::downloaded, AppSection::inbox},
    {"completed", {.status = DeliveryTaskStatus::completed}, AppSection::archived, AppSection::inbox},
    {"completedAuditComplete", {.status = DeliveryTaskStatus::completed, .archiveAuditComplete = true},
     AppSection::archived, AppSection::inbox},
    {"completedAuditIncomplete", {.status = DeliveryTaskStatus::completed, .archiveAuditComplete = false},
     AppSection::downloaded, AppSection::inbox},
    {"preliminarilyIgnored", {.status = DeliveryTaskStatus::ignored}, AppSection::ignored, AppSection::ignored},
    {"finallyIgnored", {.finalIgnoredAt = someTime, .status = DeliveryTaskStatus::ignored},
     AppSection::finallyIgnored, AppSection::finallyIgnored},
};

class DashboardSectionTest : public testing::TestWithParam<SectionRow> {};

TEST_P(DashboardSectionTest, ListingAndShowingSections)
{
    EXPECT_EQ(DashboardNavigation::sectionListing(GetParam().task), GetParam().listing);
    EXPECT_EQ(DashboardNavigation::sectionShowing(GetParam().task), GetParam().showing);
}

INSTANTIATE_TEST_SUITE_P(Rows, DashboardSectionTest, testing::ValuesIn(sectionRows),
                         [](const testing::TestParamInfo<SectionRow> &info) { return info.param.name; });

struct GeometryRow {
    const char *name;
    double windowWidth; // picks the breakpoint
    // Separate from windowWidth: the standard row lays out a page of 1500 with the metrics of a
    // 1300 window, and its column comes from the 1500.
    double width;
    double height;
    bool showsSyncStatus;
    // Showing the sync status adds 64 in the compact rows, 230 becoming 294. The lower row gives
    // up that space, 506 becoming 442, while the upper row stays at 414.
    int headerReserve;
    // 28 % of the width inside the side padding, held between 320 and 560. For compactRoomy 0.28 ×
    // (900 − 52) = 237.44 is raised to 320; for expansiveWithCard 0.28 × (2100 − 64) = 570.08 is
    // cut to 560.
    double statusColumnWidth;
    double upperRowHeight;
    // The content height left below the header and the upper row, with a minimum of 420 in the
    // compact rows. At a height of 1050, 1000 − 360 − 230 = 410, so 420 is expected.
    double lowerRowHeight;
    bool scrolls;
    // Follows the breakpoint and not the page: it is 246 in the compact rows whether the page is
    // 900 or 40 wide.
    int searchFieldWidth;
};

// Compact: P 26, T 22, B 28. Standard (s 1.03): P 27, T 23, B 29. Expansive (s 1.22): P 32, T 27, B 34.
const GeometryRow geometryRows[] = {
    // ch = 1200 − 50 = 1150; H 230; R1 = max(350, min(414, 460)); R2 = max(420, 1150 − 414 − 230).
    {"compactRoomy", 1100, 900, 1200, false, 230, 320, 414, 506, false, 246},
    {"compactWithCard", 1100, 900, 1200, true, 294, 320, 414, 442, false, 246},
    // Needs 230 + 420 + 350 = 1000 of content height: 1000 fits exactly, 999 scrolls.
    {"compactFitsExactly", 1100, 900, 1050, false, 230, 320, 360, 420, false, 246},
    {"compactOnePointShort", 1100, 900, 1049, false, 230, 320, 359.64, 420, true, 246},
    // Standard: H = round(182 × 1.03) = 187; W = 0.28 × (1500 − 54); R1 = 0.36 × (1200 − 52).
    {"standardColumnWidthFollowsContent", 1300, 1500, 1200, false, 187, 404.88, 413.28, 547.72, false, 253},
    // Expansive: H = round(246 × 1.22) = 300; W clamped to 560; R1 = min(0.2 × 1339, 293).
    {"expansiveWithCard", 2300, 2100, 1400, true, 300, 560, 267.8, 771.2, false, 330},
    // Too small a window: content size 0, rows keep their minimum heights and the page scrolls.
    {"tooSmall", 1100, 40, 40, false, 230, 320, 350, 420, true, 246},
};

class DashboardGeometryTest : public testing::TestWithParam<GeometryRow> {};

TEST_P(DashboardGeometryTest, MatchesTable)
{
    const GeometryRow &row = GetParam();
    const DashboardPageGeometry g = dashboardPageGeometry({.width = row.width,
                                                           .height = row.height,
                                                           .metrics = ResponsiveLayoutMetrics::forWidth(row.windowWidth),
                                                           .showsSyncStatus = row.showsSyncStatus});
    EXPECT_EQ(g.headerReserve, row.headerReserve);
    // The column and row sizes are products of fractions such as 0.28 and 0.36, which binary
    // floating point cannot hold exactly, so they get a tolerance. The header and the search field
    // are whole numbers and are compared exactly.
    EXPECT_NEAR(g.statusColumnWidth, row.statusColumnWidth, 1e-9);
    EXPECT_NEAR(g.upperRowHeight, row.upperRowHeight, 1e-9);
    EXPECT_NEAR(g.lowerRowHeight, row.lowerRowHeight, 1e-9);
    EXPECT_EQ(g.scrolls, row.scrolls);
    EXPECT_EQ(g.searchFieldWidth, row.searchFieldWidth);
}

INSTANTIATE_TEST_SUITE_P(Rows, DashboardGeometryTest, testing::ValuesIn(geometryRows),
                         [](const testing::TestParamInfo<GeometryRow> &info) { return info.param.name; });

} // namespace
