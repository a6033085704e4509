/*
 * Checks what the scan card shows for a mix of running flag, progress, message and summary. The
 * table's rows go through make one at a time, and the visible fields are compared. The rows fix an
 * order of precedence: progress supplies the texts when present, otherwise the message does, and
 * with neither the card is hidden.
 */
#include "ui/calendar/ArchivedSummonsScanCardContent.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Input = ArchivedSummonsScanCardContent::Input;

// No failed and no review count, which is what earns the check mark and the positive tint; one of
// either in the next two summaries turns the card to the warning triangle.
const ArchivedSummonsScanSummary clean{.scannedCaseCount = 2, .createdEventCount = 1};
const ArchivedSummonsScanSummary withFailure{.scannedCaseCount = 2, .failedCount = 1};
const ArchivedSummonsScanSummary withReview{.scannedCaseCount = 2, .reviewRequiredCount = 1};
// Shared by the rows with a summary, so their title and detail agree and only symbol and tint can
// tell them apart.
const QString finished = QStringLiteral("已检查 2 个已归档案件");
const QString refused = QStringLiteral("没有找到带本地文书路径的已归档案件。");

struct ScanCardRow {
    const char *name;
    Input input;
    bool isShown;
    const char *symbol;
    AppPalette::Token tint;
    const char *title;
    const char *detail;
    // At least 1 even when there is nothing to count: a progress of 0 out of 0 expects 1 here
    // while the detail still reads 0 / 0.
    int progressTotal;
};

// Symbol and tint are chosen separately. In the last row the running scan decides the symbol and
// the clean summary the tint, so the magnifying glass appears in the positive colour.
const ScanCardRow scanCardRows[] = {
    {"nothingPublished", {}, false, "info.circle", AppPalette::informational, "", "", 1},
    {"runningShowsProgress",
     {.isScanning = true, .progress = ArchivedSummonsScanProgress{1, 3, QStringLiteral("（2024）京0105民初7号")}}, true,
     "doc.text.magnifyingglass", AppPalette::brand, "正在读取 （2024）京0105民初7号", "已完成 1 / 3 个已归档案件", 3},
    {"emptyTotalCountsAsOne",
     {.isScanning = true, .progress = ArchivedSummonsScanProgress{0, 0, QStringLiteral("未识别案号")}}, true,
     "doc.text.magnifyingglass", AppPalette::brand, "正在读取 未识别案号", "已完成 0 / 0 个已归档案件", 1},
    {"progressWinsOverMessage",
     {.isScanning = true, .progress = ArchivedSummonsScanProgress{2, 3, QStringLiteral("甲")}, .message = refused}, true,
     "doc.text.magnifyingglass", AppPalette::brand, "正在读取 甲", "已完成 2 / 3 个已归档案件", 3},
    {"refusalHasNoSummary", {.message = refused}, true, "info.circle", AppPalette::informational, "历史传票扫描结果",
     "没有找到带本地文书路径的已归档案件。", 1},
    {"cleanScan", {.message = finished, .summary = clean}, true, "checkmark.circle.fill", AppPalette::positive,
     "历史传票扫描结果", "已检查 2 个已归档案件", 1},
    {"failedWrite", {.message = finished, .summary = withFailure}, true, "exclamationmark.triangle.fill",
     AppPalette::brand, "历史传票扫描结果", "已检查 2 个已归档案件", 1},
    {"needsReview", {.message = finished, .summary = withReview}, true, "exclamationmark.triangle.fill",
     AppPalette::brand, "历史传票扫描结果", "已检查 2 个已归档案件", 1},
    // A summary decides the tint even while a scan runs.
    {"summaryWhileRunning", {.isScanning = true, .message = finished, .summary = clean}, true,
     "doc.text.magnifyingglass", AppPalette::positive, "历史传票扫描结果", "已检查 2 个已归档案件", 1},
};

class ArchivedSummonsScanCardContentTest : public testing::TestWithParam<ScanCardRow> {};

TEST_P(ArchivedSummonsScanCardContentTest, MatchesTable)
{
    const ScanCardRow &row = GetParam();
    const ArchivedSummonsScanCardContent content = ArchivedSummonsScanCardContent::make(row.input);
    EXPECT_EQ(content.isShown, row.isShown);
    EXPECT_EQ(content.symbol, QString::fromUtf8(row.symbol));
    EXPECT_EQ(content.tint, row.tint);
    // Follows the presence of a progress value, not the running flag: the last row is scanning
    // without progress and must show no bar.
    EXPECT_EQ(content.showsProgress, row.input.progress.has_value());
    EXPECT_EQ(content.title, QString::fromUtf8(row.title));
    EXPECT_EQ(content.detail, QString::fromUtf8(row.detail));
    EXPECT_EQ(content.progressTotal, row.progressTotal);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArchivedSummonsScanCardContentTest, testing::ValuesIn(scanCardRows),
                         [](const testing::TestParamInfo<ScanCardRow> &info) { return info.param.name; });

} // namespace
