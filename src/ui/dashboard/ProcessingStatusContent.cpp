/*
 * Turns a snapshot of the processing state into the symbol, texts and controls of the status card,
 * without changing or keeping any state. processingStatusContent first lets activityOf decide
 * whether a run, an archive refresh or neither is under way. A run takes its texts from runTitle
 * and runDetail, a refresh brings its own message, and otherwise idleTitle and idleDetail describe
 * the last run or, without one, the sync state. The symbol and tint are chosen separately, from
 * the activity and the sync state alone.
 */
#include "ui/dashboard/ProcessingStatusContent.h"

#include <QLocale>

namespace {

using Controls = ProcessingStatusContent::Controls;
using SyncKind = DeliverySyncState::Kind;

// A plain sync without the processing flag counts as none here; it is recognised later through
// syncState.
enum class Activity { run, refresh, none };

Activity activityOf(const ProcessingStatusInput &input)
{
    if (!input.isProcessingDeliveries)
        return Activity::none;
    // A processing run always holds its scope while it runs; the refresh never has one.
    if (!input.activeProcessingScope && input.isRefreshingPendingArchives)
        return Activity::refresh;
    // Also reached when the flag is set with neither a scope nor a refresh; runTitle and runDetail
    // have general wording for that case.
    return Activity::run;
}

QString scopeText(DeliveryProcessingScope scope)
{
    return scope == DeliveryProcessingScope::allDeliveries ? QStringLiteral("已重新检查全部 12368 送达短信")
                                                           : QStringLiteral("仅检查上次成功处理后新到的短信");
}

QString number(int value)
{
    return QString::number(value);
}

// Resolved and ignored counts are named only above zero, while archived, failed and new review
// counts appear even as 0. With 5 fetched, 2 imported, 1 ignored and 2 archived, the line names
// the ignored item, skips the resolved part and still ends with 0 failed and 0 new.
QString runSummaryLine(const DeliveryAutomationSummary &summary)
{
    const DeliverySyncSummary &sync = summary.sync;
    QString line = scopeText(sync.scope) + QStringLiteral("：读取 ") + number(sync.fetchedCount)
                   + QStringLiteral(" 条，新增 ") + number(sync.importedCount) + QStringLiteral(" 条");
    if (sync.resolvedReviewCount > 0)
        line += QStringLiteral("，解除异常 ") + number(sync.resolvedReviewCount) + QStringLiteral(" 项");
    if (sync.ignoredCount > 0)
        line += QStringLiteral("，初步忽略 ") + number(sync.ignoredCount) + QStringLiteral(" 项");
    line += QStringLiteral("；已归档 ") + number(summary.archivedCount) + QStringLiteral(" 项，");
    line += QStringLiteral("失败 ") + number(summary.failedProcessingCount) + QStringLiteral(" 项，");
    line += QStringLiteral("新增异常 ") + number(sync.reviewCount) + QStringLiteral(" 项。");
    return line;
}

// Unlike runSummaryLine, this reports duplicates and the finishing time, and has no archive
// results to show.
QString syncLine(const DeliverySyncSummary &sync, const QDateTime &completedAt, const QTimeZone &zone)
{
    QString line = scopeText(sync.scope) + QStringLiteral("：读取 ") + number(sync.fetchedCount)
                   + QStringLiteral(" 条，新增 ") + number(sync.importedCount) + QStringLiteral(" 条，");
    line += QStringLiteral("重复 ") + number(sync.duplicateCount) + QStringLiteral(" 条");
    if (sync.resolvedReviewCount > 0)
        line += QStringLiteral("，解除异常 ") + number(sync.resolvedReviewCount) + QStringLiteral(" 条");
    if (sync.ignoredCount > 0)
        line += QStringLiteral("，初步忽略 ") + number(sync.ignoredCount) + QStringLiteral(" 条");
    // Converted to the requested zone first, so that the clock time shown does not depend on the
    // zone in which completedAt is held.
    const QTime time = completedAt.toTimeZone(zone).time();
    line += QStringLiteral("；") + QLocale(QLocale::Chinese, QLocale::China).toString(time, QLocale::ShortFormat)
            + QStringLiteral(" 完成。");
    return line;
}

QString runTitle(const ProcessingStatusInput &input)
{
    // A requested stop outranks the scope, so the title changes at once while the run is still
    // winding down.
    if (input.batchProgress && input.batchProgress->cancellationRequested)
        return QStringLiteral("正在安全停止");
    if (!input.activeProcessingScope)
        return QStringLiteral("正在处理送达");
    return *input.activeProcessingScope == DeliveryProcessingScope::allDeliveries
               ? QStringLiteral("正在完整处理所有送达")
               : QStringLiteral("正在仅处理新收短信");
}

QString runDetail(const ProcessingStatusInput &input)
{
    // Without batch progress the run is described as still syncing. An empty scope equals neither
    // value in the comparisons below, so it falls through to the general sentence.
    if (!input.batchProgress) {
        // Only a new-messages run limits itself to what this round adds.
        if (input.activeProcessingScope == DeliveryProcessingScope::newMessages)
            return QStringLiteral("正在只读同步 12368；只处理本轮新增事项。");
        if (input.activeProcessingScope == DeliveryProcessingScope::allDeliveries)
            return QStringLiteral("正在只读同步 12368；随后补扫历史待处理事项。");
        return QStringLiteral("正在只读同步 12368。");
    }
    const DeliveryBatchProgress &progress = *input.batchProgress;
    // Tested before the total, so a run stopped with nothing in its batch still reports the stop
    // and not an empty round.
    if (progress.cancellationRequested)
        return QStringLiteral("正在结束当前法院页面会话；尚未开始的任务不会继续处理。");
    if (progress.totalCount == 0)
        return QStringLiteral("本轮没有新增的可自动下载事项。");
    return QStringLiteral("当前：") + progress.currentCaseNumber.value_or(QStringLiteral("准备下一项"))
           + QStringLiteral("；已归档 ") + number(progress.archivedCount) + QStringLiteral(" 项，失败 ")
           + number(progress.failedCount) + QStringLiteral(" 项。");
}

QString idleTitle(const ProcessingStatusInput &input)
{
    // The summary of the last run takes precedence over the sync state; idleDetail keeps the same
    // order, so title and detail describe the same event.
    if (input.lastAutomationSummary) {
        const DeliveryAutomationSummary &summary = *input.lastAutomationSummary;
        return (summary.sync.scope == DeliveryProcessingScope::allDeliveries ? QStringLiteral("完整处理")
                                                                             : QStringLiteral("处理新收"))
               + (summary.wasCancelled ? QStringLiteral("已停止") : QStringLiteral("完成"));
    }
    // There is no default case, so a compiler can warn when a new Kind is left out. Such a value
    // must get its own case here and in idleDetail, because reaching Q_UNREACHABLE is undefined
    // behaviour.
    switch (input.syncState.kind) {
    case SyncKind::succeeded:
        return QStringLiteral("同步完成");
    case SyncKind::failed:
        return QStringLiteral("本轮处理未完成");
    case SyncKind::idle:
        return QStringLiteral("等待处理");
    case SyncKind::syncing:
        return QStringLiteral("正在只读同步 12368");
    }
    Q_UNREACHABLE();
}

QString idleDetail(const ProcessingStatusInput &input)
{
    if (input.lastAutomationSummary)
        return runSummaryLine(*input.lastAutomationSummary);
    switch (input.syncState.kind) {
    case SyncKind::succeeded:
        return syncLine(input.syncState.summary, input.syncState.completedAt, input.timeZone);
    case SyncKind::failed:
        return input.syncState.detail;
    case SyncKind::idle:
        return QStringLiteral("默认只检查新收短信；需要补扫历史时请选择“完整处理”。");
    case SyncKind::syncing:
        return QStringLiteral("仅查询 12368 必要字段，不读取其他联系人消息。");
    }
    Q_UNREACHABLE();
}

} // namespace

ProcessingStatusContent processingStatusContent(const ProcessingStatusInput &input)
{
    ProcessingStatusContent content;
    const Activity activity = activityOf(input);

    // Current work is tested first, so a success or failure left over from an earlier sync does
    // not decide the symbol during a run.
    if (activity != Activity::none || input.syncState.kind == SyncKind::syncing) {
        content.symbol = QStringLiteral("arrow.triangle.2.circlepath");
        content.tint = AppPalette::brand;
    } else if (input.syncState.kind == SyncKind::succeeded) {
        content.symbol = QStringLiteral("checkmark.circle.fill");
        content.tint = AppPalette::positive;
    } else if (input.syncState.kind == SyncKind::failed) {
        content.symbol = QStringLiteral("exclamationmark.triangle.fill");
        content.tint = AppPalette::negative;
    } else {
        content.symbol = QStringLiteral("bolt.shield");
        content.tint = AppPalette::informational;
    }

    switch (activity) {
    case Activity::refresh:
        // The refresh reports its own progress sentence and cannot be stopped from here.
        content.title = QStringLiteral("正在重读归档目录");
        content.detail = input.pendingArchiveRefreshMessage.value_or(QStringLiteral("正在重读现有归档目录…"));
        content.controls = Controls::spinner;
        // Returning here and after a run keeps the permission link for times when nothing is being
        // processed.
        return content;
    case Activity::run: {
        content.title = runTitle(input);
        content.detail = runDetail(input);
        const bool stopping = input.batchProgress && input.batchProgress->cancellationRequested;
        content.stopTitle = stopping ? QStringLiteral("正在停止") : QStringLiteral("停止");
        // Once a stop is requested, the button stays visible but disabled, with its title as
        // confirmation.
        content.stopEnabled = !stopping;
        // A bar needs a total to measure against. With 2 of 5 done the card gets the bar and the
        // numbers for "2/5"; before the batch is known, or with a total of 0, it gets the spinner.
        if (input.batchProgress && input.batchProgress->totalCount >= 1) {
            content.controls = Controls::progressAndStop;
            content.completedCount = input.batchProgress->completedCount;
            content.totalCount = input.batchProgress->totalCount;
        } else {
            content.controls = Controls::spinnerAndStop;
        }
        return content;
    }
    case Activity::none:
        break;
    }

    content.title = idleTitle(input);
    content.detail = idleDetail(input);
    // A running sync outranks missing permission, so the spinner hides the link until the sync
    // ends. If neither applies, controls keeps its default of none.
    if (input.syncState.kind == SyncKind::syncing)
        content.controls = Controls::spinner;
    else if (input.messagesConnection == ServiceConnectionState::Kind::permissionRequired)
        content.controls = Controls::guidanceLink;
    return content;
}
