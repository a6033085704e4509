/*
 * Checks the rules behind the inbox page: the empty-list message, the header controls, when the
 * process button can be pressed, the column layout and widths, and how a failed download appears
 * in a task's row. The functions take plain values and return plain values, so the tests need
 * neither a store nor a window. Rules with several inputs are written as tables run by
 * parameterized tests; the others are checked directly.
 */
#include "common/TestSupport.h"
#include "ui/inbox/InboxPageContent.h"
#include "ui/inbox/InboxTaskRowContent.h"

#include <gtest/gtest.h>

namespace {

struct EmptyRow {
    const char *name;
    InboxCard card;
    InboxScope scope;
    bool filtering;
    qsizetype activeTaskCount;
    const char *symbol;
    const char *title;
    const char *message;
    bool showsProcessButton;
};

// Filtering changes the wording in each kind of list, because an empty search result does not mean
// that there are no tasks. The process button is expected just for the single card on the all page
// with an active task count of 0: a count of 2 hides it, while filtering does not. The archived
// card and the archived page share their plain texts but differ in symbol.
const EmptyRow emptyRows[] = {
    {"pendingFiltering", InboxCard::pending, InboxScope::all, true, 3, "checkmark.circle", "当前筛选没有待处理事项",
     "调整搜索词或状态筛选后再试。", false},
    {"pendingPlain", InboxCard::pending, InboxScope::all, false, 0, "checkmark.circle", "当前没有待处理送达",
     "新的异常、待下载和待归档事项会优先显示在这里。", false},
    {"archivedFiltering", InboxCard::archived, InboxScope::all, true, 0, "archivebox", "当前筛选没有已归档记录",
     "调整搜索词或状态筛选后再试。", false},
    {"archivedPlain", InboxCard::archived, InboxScope::all, false, 0, "archivebox", "尚无已归档记录",
     "成功写入案件目录的送达文书会保留在这里供查阅。", false},
    {"allEmptyOffersProcessing", InboxCard::single, InboxScope::all, false, 0, "magnifyingglass", "收件箱为空",
     "检查 12368 后，新增送达会按时间显示在这里。", true},
    {"allWithActiveTasksOffersNothing", InboxCard::single, InboxScope::all, false, 2, "magnifyingglass", "收件箱为空",
     "检查 12368 后，新增送达会按时间显示在这里。", false},
    {"allFilteringStillOffersProcessing", InboxCard::single, InboxScope::all, true, 0, "magnifyingglass",
     "没有符合条件的送达", "调整搜索词或状态筛选后再试。", true},
    {"downloadedPlain", InboxCard::single, InboxScope::downloaded, false, 0, "tray", "暂无待归档文书",
     "安全下载完成的文书会出现在这里。", false},
    {"archivedPageSpeaksOfArchive", InboxCard::single, InboxScope::archived, false, 0, "magnifyingglass",
     "尚无已归档记录", "成功写入案件目录的送达文书会保留在这里供查阅。", false},
    {"initiallyIgnoredPlain", InboxCard::single, InboxScope::initiallyIgnored, false, 0, "eye.slash",
     "暂无初步忽略事项", "系统初步忽略的短信会留在这里，等待人工查看原文并作出处置。", false},
    {"finallyIgnoredFiltering", InboxCard::single, InboxScope::finallyIgnored, true, 0, "eye.slash",
     "没有符合条件的送达", "调整搜索词或状态筛选后再试。", false},
};

class InboxEmptyStateTest : public testing::TestWithParam<EmptyRow> {};

TEST_P(InboxEmptyStateTest, MatchesTable)
{
    const EmptyRow &row = GetParam();
    const InboxEmptyState state = inboxEmptyState(row.card, row.scope, row.filtering, row.activeTaskCount);
    EXPECT_EQ(state.symbol, QString::fromUtf8(row.symbol));
    EXPECT_EQ(state.title, QString::fromUtf8(row.title));
    EXPECT_EQ(state.message, QString::fromUtf8(row.message));
    EXPECT_EQ(state.showsProcessButton, row.showsProcessButton);
}

INSTANTIATE_TEST_SUITE_P(Rows, InboxEmptyStateTest, testing::ValuesIn(emptyRows),
                         [](const testing::TestParamInfo<EmptyRow> &info) { return info.param.name; });

struct HeaderRow {
    const char *name;
    InboxHeaderInput input;
    InboxHeaderControls expected;
};

// Controls not named in an expected value keep their defaults. Shown and enabled are separate:
// with 0 archivable tasks the archive button is not shown, yet its enabled flag is still true.
// During a refresh both buttons stay visible, neither is enabled, and the refresh title says that
// work is under way.
const HeaderRow headerRows[] = {
    {"allShowsPickerOnly", {InboxScope::all, 3, false, true}, {.showsStatusPicker = true}},
    {"archivedShowsNothing", {InboxScope::archived, 3, false, true}, {}},
    {"downloadedWithoutArchivableShowsRefreshOnly",
     {InboxScope::downloaded, 0, false, false},
     {.archiveMatchedEnabled = true, .showsRefresh = true, .refreshTitle = QStringLiteral("重读目录并归档")}},
    {"downloadedWithArchivable",
     {InboxScope::downloaded, 2, false, true},
     {.showsArchiveMatched = true, .archiveMatchedEnabled = true, .showsRefresh = true,
      .refreshTitle = QStringLiteral("重读目录并归档"), .refreshEnabled = true}},
    {"downloadedWhileRefreshing",
     {InboxScope::downloaded, 2, true, false},
     {.showsArchiveMatched = true, .showsRefresh = true, .refreshTitle = QStringLiteral("正在重读并归档…")}},
};

class InboxHeaderControlsTest : public testing::TestWithParam<HeaderRow> {};

TEST_P(InboxHeaderControlsTest, MatchesTable)
{
    // Compares the whole struct, so a control that appears where the row does not name it fails
    // the test too.
    EXPECT_EQ(inboxHeaderControls(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, InboxHeaderControlsTest, testing::ValuesIn(headerRows),
                         [](const testing::TestParamInfo<HeaderRow> &info) { return info.param.name; });

struct ProcessButtonRow {
    const char *name;
    bool isProcessing;
    bool isSyncing;
    bool hasActiveDownload;
    bool waitsForLocalData;
    bool enabled;
};

// Each row after the first sets a single flag, which shows that any one of the four is enough to
// disable the button.
const ProcessButtonRow processButtonRows[] = {
    {"idle", false, false, false, false, true},
    {"processingRun", true, false, false, false, false},
    {"syncOnly", false, true, false, false, false},
    {"download", false, false, true, false, false},
    // The start-up, a re-index of the case root or a switch's writes: the store would refuse the run.
    {"waitsForLocalData", false, false, false, true, false},
};

class InboxProcessButtonTest : public testing::TestWithParam<ProcessButtonRow> {};

TEST_P(InboxProcessButtonTest, MatchesTable)
{
    const ProcessButtonRow &row = GetParam();
    // Four plain bools are passed by position, so the compiler would accept them in a wrong order;
    // keep them in step with the function's parameters.
    EXPECT_EQ(inboxProcessButtonEnabled(row.isProcessing, row.isSyncing, row.hasActiveDownload, row.waitsForLocalData),
              row.enabled);
}

INSTANTIATE_TEST_SUITE_P(Rows, InboxProcessButtonTest, testing::ValuesIn(processButtonRows),
                         [](const testing::TestParamInfo<ProcessButtonRow> &info) { return info.param.name; });

TEST(InboxLayout, TwoColumnsOnlyForAllBeyondCompact)
{
    EXPECT_EQ(inboxListLayout(InboxScope::all, Breakpoint::compact), InboxListLayout::singleList);
    EXPECT_EQ(inboxListLayout(InboxScope::all, Breakpoint::standard), InboxListLayout::twoColumns);
    EXPECT_EQ(inboxListLayout(InboxScope::all, Breakpoint::expansive), InboxListLayout::twoColumns);
    // Width alone does not give two columns: the downloaded page keeps a single list even at a
    // breakpoint where the all page is split.
    EXPECT_EQ(inboxListLayout(InboxScope::downloaded, Breakpoint::expansive), InboxListLayout::singleList);
    EXPECT_EQ(inboxCardWidths(InboxCard::pending, Breakpoint::standard), (InboxCardWidths {235, 285, 330}));
    EXPECT_EQ(inboxCardWidths(InboxCard::archived, Breakpoint::wide), (InboxCardWidths {225, 270, 320}));
    // The detail's minimum is larger at compact than at standard, so it cannot be derived by
    // scaling with the window.
    EXPECT_EQ(inboxDetailMinimumWidth(Breakpoint::compact), 410);
    EXPECT_EQ(inboxDetailMinimumWidth(Breakpoint::standard), 340);
}

TEST(InboxLayout, SearchFieldIsFixedAtExpansiveAndScaledElsewhere)
{
    // At this width the field has a fixed size; the next line shows the scaled case.
    EXPECT_EQ(inboxSearchFieldWidth(ResponsiveLayoutMetrics::forWidth(2400)), 360);
    EXPECT_EQ(inboxSearchFieldWidth(ResponsiveLayoutMetrics::forWidth(1700)), 297); // 270 × 1.1
    EXPECT_EQ(inboxCardSubtitle(InboxCard::single, 12), QStringLiteral("共 12 项"));
    EXPECT_EQ(inboxCardCount(7), QStringLiteral("7 项"));
    // Zero is written out like other counts and does not give an empty text.
    EXPECT_EQ(inboxCardCount(0), QStringLiteral("0 项"));
}

} // namespace

TEST(InboxTaskRowContentTest, RowShowsADownloadThatFailedForGoodAsTheFailure)
{
    const DeliveryTask ready {.status = DeliveryTaskStatus::readyToDownload};
    // The second argument of failed decides the row. With true the task still reads as ready to
    // download; with false, the status text, symbol and colour below switch to the failure,
    // although the task's own status is the same in both cases.
    const InboxTaskRowContent retryable =
        inboxTaskRowContent(InboxTaskRowInput::of(ready, CourtDownloadState::failed(QStringLiteral("超时"), true)));
    EXPECT_EQ(retryable.statusText, QStringLiteral("可下载"));
    // The word final is reserved just in class and virtual function declarations, so it is a valid
    // variable name here.
    const InboxTaskRowContent final =
        inboxTaskRowContent(InboxTaskRowInput::of(ready, CourtDownloadState::failed(QStringLiteral("链接"), false)));
    EXPECT_EQ(final.statusText, QStringLiteral("下载未完成"));
    EXPECT_EQ(final.tileSymbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(final.tint, AppPalette::negative);
}
