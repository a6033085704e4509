#include "common/TestSupport.h"
#include "ui/dashboard/DashboardBusyRules.h"
#include "ui/dashboard/DashboardNavigation.h"
#include "ui/dashboard/DashboardPageGeometry.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using SyncKind = DeliverySyncState::Kind;

struct BusyRow {
    const char *name;
    DashboardBusyInput input;
    DashboardBusyState expected;
};

const BusyRow busyRows[] = {
    {"nothingRunning", {}, {.isProcessing = false, .isPasteDisabled = false, .showsSyncStatus = false}},
    {"processingRun", {.isProcessingDeliveries = true}, {true, true, true}},
    {"syncOnly", {.syncState = SyncKind::syncing}, {true, true, true}},
    {"downloadFromAnotherPage", {.hasActiveDownload = true}, {true, true, false}},
    {"archiveDisablesOnlyPaste", {.hasActiveArchive = true}, {false, true, false}},
    {"reindexDisablesOnlyPaste", {.isReindexingCaseRoot = true}, {false, true, false}},
    {"summaryShowsCard", {.hasLastAutomationSummary = true}, {false, false, true}},
    {"succeededSyncShowsCard", {.syncState = SyncKind::succeeded}, {false, false, true}},
    {"failedSyncShowsCard", {.syncState = SyncKind::failed}, {false, false, true}},
};

class DashboardBusyTest : public testing::TestWithParam<BusyRow> {};

TEST_P(DashboardBusyTest, MatchesTable)
{
    EXPECT_EQ(dashboardBusyState(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, DashboardBusyTest, testing::ValuesIn(busyRows),
                         [](const testing::TestParamInfo<BusyRow> &info) { return info.param.name; });

struct SectionRow {
    const char *name;
    DeliveryTask task;
    AppSection listing;
    AppSection showing;
};

const QDateTime someTime = QDateTime(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc());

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
    double width;
    double height;
    bool showsSyncStatus;
    int headerReserve;
    double statusColumnWidth;
    double upperRowHeight;
    double lowerRowHeight;
    bool scrolls;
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
    EXPECT_NEAR(g.statusColumnWidth, row.statusColumnWidth, 1e-9);
    EXPECT_NEAR(g.upperRowHeight, row.upperRowHeight, 1e-9);
    EXPECT_NEAR(g.lowerRowHeight, row.lowerRowHeight, 1e-9);
    EXPECT_EQ(g.scrolls, row.scrolls);
    EXPECT_EQ(g.searchFieldWidth, row.searchFieldWidth);
}

INSTANTIATE_TEST_SUITE_P(Rows, DashboardGeometryTest, testing::ValuesIn(geometryRows),
                         [](const testing::TestParamInfo<GeometryRow> &info) { return info.param.name; });

} // namespace
