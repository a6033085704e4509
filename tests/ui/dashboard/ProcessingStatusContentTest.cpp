/*
 * Checks how the store's processing state becomes the status card's symbol, colour, texts and
 * controls. Each table row fills in just the inputs it needs and leaves the others at their
 * defaults, then compares the whole result of processingStatusContent. Several rows set competing
 * inputs on purpose, which fixes the precedence between a run, an archive refresh, a finished run
 * and a plain sync. A last test follows the stop button as a stop request arrives.
 */
#include "common/TestSupport.h"
#include "ui/dashboard/ProcessingStatusContent.h"

#include <gtest/gtest.h>

namespace {

using Controls = ProcessingStatusContent::Controls;
using Scope = DeliveryProcessingScope;
using ConnectionKind = ServiceConnectionState::Kind;

// Passed in explicitly, so the completion time in the expected text does not depend on the
// machine's own zone.
const QTimeZone shanghai = QTimeZone(QByteArrayLiteral("Asia/Shanghai"));

// The archived and failed counts are fixed at 1 and 0, which is where 已归档 1 项，失败 0 项 in the
// expected details comes from, whatever completed and total are.
DeliveryBatchProgress progress(int completed, int total, std::optional<QString> current = std::nullopt,
                               bool cancellation = false)
{
    return {.totalCount = total, .completedCount = completed, .archivedCount = 1, .failedCount = 0,
            .currentCaseNumber = std::move(current), .cancellationRequested = cancellation};
}

// Its ignored and resolved counts are not set, so the sentence built from it leaves those parts
// out.
const DeliverySyncSummary newSync {.scope = Scope::newMessages, .fetchedCount = 4, .importedCount = 2,
                                   .duplicateCount = 1, .reviewCount = 1};
// Has ignored and resolved counts above zero, so the optional parts appear. The plain sync
// sentence also names the 6 duplicates, while the sentence for a finished run leaves them out.
const DeliverySyncSummary fullSyncWithExtras {.scope = Scope::allDeliveries, .fetchedCount = 9, .importedCount = 3,
                                              .duplicateCount = 6, .reviewCount = 2, .ignoredCount = 1,
                                              .resolvedReviewCount = 2};
// 06:30 UTC is 14:30 in Shanghai.
const QDateTime completedAt(QDate(2024, 5, 6), QTime(6, 30), QTimeZone::utc());

// One state of the card: the input and what the card must show for it. The texts are UTF-8
// literals, converted when they are compared.
struct CardRow {
    const char *name;
    ProcessingStatusInput input;
    const char *symbol;
    AppPalette::Token tint;
    const char *title;
    const char *detail;
    Controls controls;
};

// The order of precedence shows in rows with more than one input. A run hides the permission
// guidance, an archive refresh covers an earlier successful sync, and a run summary wins over the
// sync result it contains. A total of 0 keeps the spinner, since there is nothing to measure,
// while 2 of 5 gives a progress bar. In fullRunStoppedWithOptionalParts the sync supplies 9 read,
// 3 new, 2 resolved, 1 ignored and 2 new for review; the summary adds 1 failed, and its unset
// archived count reads 0.
const CardRow cardRows[] = {
    {"newRunBeforeProgress",
     {.isProcessingDeliveries = true, .activeProcessingScope = Scope::newMessages,
      .syncState = DeliverySyncState::syncing()},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在仅处理新收短信", "正在只读同步 12368；只处理本轮新增事项。",
     Controls::spinnerAndStop},
    {"fullRunBeforeProgressDoesNotClaimNewOnly",
     {.isProcessingDeliveries = true, .activeProcessingScope = Scope::allDeliveries},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在完整处理所有送达",
     "正在只读同步 12368；随后补扫历史待处理事项。", Controls::spinnerAndStop},
    {"runWithNothingToDownload",
     {.isProcessingDeliveries = true, .activeProcessingScope = Scope::newMessages, .batchProgress = progress(0, 0)},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在仅处理新收短信", "本轮没有新增的可自动下载事项。",
     Controls::spinnerAndStop},
    {"runInProgress",
     {.isProcessingDeliveries = true, .activeProcessingScope = Scope::allDeliveries, .batchProgress = progress(2, 5)},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在完整处理所有送达", "当前：准备下一项；已归档 1 项，失败 0 项。",
     Controls::progressAndStop},
    {"runOnCase",
     {.isProcessingDeliveries = true, .activeProcessingScope = Scope::newMessages,
      .batchProgress = progress(0, 3, QStringLiteral("(2024)沪01民初1号"))},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在仅处理新收短信",
     "当前：(2024)沪01民初1号；已归档 1 项，失败 0 项。", Controls::progressAndStop},
    {"stopRequested",
     {.isProcessingDeliveries = true, .activeProcessingScope = Scope::newMessages,
      .batchProgress = progress(2, 5, std::nullopt, true)},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在安全停止",
     "正在结束当前法院页面会话；尚未开始的任务不会继续处理。", Controls::progressAndStop},
    {"pendingArchiveRefreshHasItsOwnRow",
     {.isProcessingDeliveries = true, .isRefreshingPendingArchives = true,
      .pendingArchiveRefreshMessage = QStringLiteral("正在归档 1/2 项…"),
      .syncState = DeliverySyncState::succeeded(newSync, completedAt)},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在重读归档目录", "正在归档 1/2 项…", Controls::spinner},
    {"newRunFinished",
     {.lastAutomationSummary = DeliveryAutomationSummary {.sync = newSync, .archivedCount = 1},
      .syncState = DeliverySyncState::succeeded(newSync, completedAt)},
     "checkmark.circle.fill", AppPalette::positive, "处理新收完成",
     "仅检查上次成功处理后新到的短信：读取 4 条，新增 2 条；已归档 1 项，失败 0 项，新增异常 1 项。", Controls::none},
    {"fullRunStoppedWithOptionalParts",
     {.lastAutomationSummary = DeliveryAutomationSummary {.sync = fullSyncWithExtras, .failedProcessingCount = 1,
                                                          .wasCancelled = true}},
     "bolt.shield", AppPalette::informational, "完整处理已停止",
     "已重新检查全部 12368 送达短信：读取 9 条，新增 3 条，解除异常 2 项，初步忽略 1 项；已归档 0 项，失败 1 项，新增异常 2 项。",
     Controls::none},
    {"syncSucceeded",
     {.syncState = DeliverySyncState::succeeded(fullSyncWithExtras, completedAt), .timeZone = shanghai},
     "checkmark.circle.fill", AppPalette::positive, "同步完成",
     "已重新检查全部 12368 送达短信：读取 9 条，新增 3 条，重复 6 条，解除异常 2 条，初步忽略 1 条；14:30 完成。",
     Controls::none},
    {"syncFailedWithGuidance",
     {.syncState = DeliverySyncState::failed(QStringLiteral("无法读取 Messages 数据库。")),
      .messagesConnection = ConnectionKind::permissionRequired},
     "exclamationmark.triangle.fill", AppPalette::negative, "本轮处理未完成", "无法读取 Messages 数据库。",
     Controls::guidanceLink},
    {"syncOutsideARun", {.syncState = DeliverySyncState::syncing(), .messagesConnection = ConnectionKind::permissionRequired},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在只读同步 12368", "仅查询 12368 必要字段，不读取其他联系人消息。",
     Controls::spinner},
    {"runHidesGuidance",
     {.isProcessingDeliveries = true, .activeProcessingScope = Scope::newMessages,
      .messagesConnection = ConnectionKind::permissionRequired},
     "arrow.triangle.2.circlepath", AppPalette::brand, "正在仅处理新收短信", "正在只读同步 12368；只处理本轮新增事项。",
     Controls::spinnerAndStop},
    {"idle", {}, "bolt.shield", AppPalette::informational, "等待处理",
     "默认只检查新收短信；需要补扫历史时请选择“完整处理”。", Controls::none},
};

class ProcessingStatusTest : public testing::TestWithParam<CardRow> {};

// The checks don't stop at the first mismatch, so a failing row reports each field that differs.
TEST_P(ProcessingStatusTest, MatchesTable)
{
    const CardRow &row = GetParam();
    const ProcessingStatusContent content = processingStatusContent(row.input);
    EXPECT_EQ(content.symbol, QString::fromUtf8(row.symbol));
    EXPECT_EQ(content.tint, row.tint);
    EXPECT_EQ(content.title, QString::fromUtf8(row.title));
    EXPECT_EQ(content.detail, QString::fromUtf8(row.detail));
    EXPECT_EQ(content.controls, row.controls);
}

// Names each case after its row, so a failure points to the state concerned; the names must stay
// unique.
INSTANTIATE_TEST_SUITE_P(Rows, ProcessingStatusTest, testing::ValuesIn(cardRows),
                         [](const testing::TestParamInfo<CardRow> &info) { return info.param.name; });

// Covers the stop button's text and state and the two counts, which the table does not compare.
TEST(ProcessingStatusContentTest, StopButtonFollowsTheStopRequest)
{
    ProcessingStatusInput input {.isProcessingDeliveries = true, .activeProcessingScope = Scope::newMessages,
                                 .batchProgress = progress(2, 5)};
    ProcessingStatusContent content = processingStatusContent(input);
    EXPECT_EQ(content.stopTitle, QStringLiteral("停止"));
    EXPECT_TRUE(content.stopEnabled);
    EXPECT_EQ(content.completedCount, 2);
    EXPECT_EQ(content.totalCount, 5);

    // Changes nothing but the stop request in the same input, so the new button text and its
    // disabled state can come from that flag alone.
    input.batchProgress->cancellationRequested = true;
    content = processingStatusContent(input);
    EXPECT_EQ(content.stopTitle, QStringLiteral("正在停止"));
    EXPECT_FALSE(content.stopEnabled);
    EXPECT_EQ(content.completedCount, 2); // the bar keeps its last values
}

} // namespace
