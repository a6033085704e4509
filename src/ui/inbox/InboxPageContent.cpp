/*
 * Turns an inbox page's scope, card kind, breakpoint and a few flags into the texts, widths and
 * control states to show. The functions keep no state between calls and return plain values.
 * InboxColumnCard fetches its title, subtitle and count here itself, while its widths and empty
 * state are handed to it as arguments. Card and detail widths are design units still to be scaled;
 * the search field's width is returned ready for use.
 */
#include "ui/inbox/InboxPageContent.h"

#include "model/ArchiveBatchSummary.h"

InboxPageTitles inboxPageTitles(InboxScope scope)
{
    switch (scope) {
    case InboxScope::all:
        return {QStringLiteral("送达收件箱"), QStringLiteral("集中查看完整法院短信、案件匹配和文书处理状态")};
    case InboxScope::downloaded:
        return {QStringLiteral("待归档"), QStringLiteral("查看完整短信正文及自动归档未完成、可继续归档的事项")};
    case InboxScope::archived:
        return {QStringLiteral("已归档"),
                QStringLiteral("查看已归档记录；误选目录时可重新选择正确案件目录并纠正归档")};
    case InboxScope::initiallyIgnored:
        return {QStringLiteral("初步忽略"),
                QStringLiteral("逐条查看完整短信正文，并由人工决定最终忽略或制作归档 PDF")};
    case InboxScope::finallyIgnored:
        return {QStringLiteral("最终忽略"), QStringLiteral("查看完整短信正文及已经人工确认无需继续处理的记录")};
    }
    Q_UNREACHABLE();
}

InboxListLayout inboxListLayout(InboxScope scope, Breakpoint breakpoint)
{
    // The condition as a whole decides: two columns need both the all scope and a breakpoint other
    // than compact.
    return scope == InboxScope::all && breakpoint != Breakpoint::compact ? InboxListLayout::twoColumns
                                                                         : InboxListLayout::singleList;
}

InboxCardWidths inboxCardWidths(InboxCard card, Breakpoint breakpoint)
{
    // Any other breakpoint uses the narrower set, and the single list ignores the breakpoint. The
    // minimums of the two columns add up to 310 + 225 = 535 when wide and 235 + 180 = 415
    // otherwise.
    const bool wide = breakpoint == Breakpoint::wide || breakpoint == Breakpoint::expansive;
    switch (card) {
    case InboxCard::pending:
        return wide ? InboxCardWidths {310, 365, 450} : InboxCardWidths {235, 285, 330};
    case InboxCard::archived:
        return wide ? InboxCardWidths {225, 270, 320} : InboxCardWidths {180, 205, 240};
    case InboxCard::single:
        return {350, 430, 520};
    }
    Q_UNREACHABLE();
}

int inboxDetailMinimumWidth(Breakpoint breakpoint)
{
    // Only standard gets the smaller figure; compact keeps 410 as well. At standard the column
    // minimums of 415 plus 340 ask for 755 design units, where 410 would ask for 825.
    return breakpoint == Breakpoint::standard ? 340 : 410;
}

int inboxSearchFieldWidth(const ResponsiveLayoutMetrics &metrics)
{
    return metrics.breakpoint == Breakpoint::expansive ? 360 : metrics.s(270);
}

namespace {

const QString filteringMessage = QStringLiteral("调整搜索词或状态筛选后再试。");

// Takes the scope's own texts first and lets filtering overwrite some of them at the end.
InboxEmptyState singleListEmptyState(InboxScope scope, bool filtering, qsizetype activeTaskCount)
{
    InboxEmptyState state;
    switch (scope) {
    case InboxScope::all:
        // The one state that can offer the process button, and only with no active task at all. If
        // a search merely hides 3 active tasks, the count is 3 and the flag is false.
        state = {QStringLiteral("magnifyingglass"), QStringLiteral("收件箱为空"),
                 QStringLiteral("检查 12368 后，新增送达会按时间显示在这里。"), activeTaskCount == 0};
        break;
    case InboxScope::downloaded:
        state = {QStringLiteral("tray"), QStringLiteral("暂无待归档文书"),
                 QStringLiteral("安全下载完成的文书会出现在这里。"), false};
        break;
    case InboxScope::archived:
        // The archived page is not the inbox: it speaks as the archived column does.
        state = {QStringLiteral("magnifyingglass"), QStringLiteral("尚无已归档记录"),
                 QStringLiteral("成功写入案件目录的送达文书会保留在这里供查阅。"), false};
        break;
    case InboxScope::initiallyIgnored:
        state = {QStringLiteral("eye.slash"), QStringLiteral("暂无初步忽略事项"),
                 QStringLiteral("系统初步忽略的短信会留在这里，等待人工查看原文并作出处置。"), false};
        break;
    case InboxScope::finallyIgnored:
        state = {QStringLiteral("eye.slash"), QStringLiteral("暂无最终忽略事项"),
                 QStringLiteral("人工确认无需继续处理的短信会保留在这里。"), false};
        break;
    }
    // Only the title and message are replaced. The symbol and the button flag stay, so the all
    // scope with 0 active tasks still offers the button under the filtering title.
    if (filtering) {
        state.title = QStringLiteral("没有符合条件的送达");
        state.message = filteringMessage;
    }
    return state;
}

} // namespace

// The two columns ignore scope and activeTaskCount and never offer the process button; those
// arguments matter to the single list alone.
InboxEmptyState inboxEmptyState(InboxCard card, InboxScope scope, bool filtering, qsizetype activeTaskCount)
{
    switch (card) {
    case InboxCard::pending:
        return filtering ? InboxEmptyState {QStringLiteral("checkmark.circle"),
                                            QStringLiteral("当前筛选没有待处理事项"), filteringMessage, false}
                         : InboxEmptyState {QStringLiteral("checkmark.circle"), QStringLiteral("当前没有待处理送达"),
                                            QStringLiteral("新的异常、待下载和待归档事项会优先显示在这里。"),
                                            false};
    case InboxCard::archived:
        return filtering ? InboxEmptyState {QStringLiteral("archivebox"), QStringLiteral("当前筛选没有已归档记录"),
                                            filteringMessage, false}
                         : InboxEmptyState {QStringLiteral("archivebox"), QStringLiteral("尚无已归档记录"),
                                            QStringLiteral("成功写入案件目录的送达文书会保留在这里供查阅。"),
                                            false};
    case InboxCard::single:
        return singleListEmptyState(scope, filtering, activeTaskCount);
    }
    Q_UNREACHABLE();
}

QString inboxCardCount(qsizetype displayedCount)
{
    return QStringLiteral("%1 项").arg(displayedCount);
}

QString inboxCardTitle(InboxCard card)
{
    switch (card) {
    case InboxCard::pending:
        return QStringLiteral("待处理送达");
    case InboxCard::archived:
        return QStringLiteral("已归档");
    case InboxCard::single:
        return QStringLiteral("送达事项");
    }
    Q_UNREACHABLE();
}

// Only the single list uses displayedCount; the columns return the same text for any count.
QString inboxCardSubtitle(InboxCard card, qsizetype displayedCount)
{
    switch (card) {
    case InboxCard::pending:
        return QStringLiteral("异常、待下载和待归档");
    case InboxCard::archived:
        return QStringLiteral("仅供查阅 · 已写入案件目录");
    case InboxCard::single:
        return QStringLiteral("共 %1 项").arg(displayedCount);
    }
    Q_UNREACHABLE();
}

InboxHeaderControls inboxHeaderControls(const InboxHeaderInput &input)
{
    // Everything starts hidden and disabled, so a scope that sets nothing below gets no controls.
    InboxHeaderControls controls;
    controls.showsStatusPicker = input.scope == InboxScope::all;
    if (input.scope == InboxScope::downloaded) {
        // Visibility follows the count and the enabled flag follows the refresh, independently.
        // With 3 archivable tasks during a refresh the button shows but is disabled; with 0 it is
        // hidden whatever the enabled flag says.
        controls.showsArchiveMatched = input.archivableCount > 0;
        controls.archiveMatchedEnabled = !input.isRefreshingPendingArchives;
        controls.showsRefresh = true;
        controls.refreshTitle = input.isRefreshingPendingArchives ? QStringLiteral("正在重读并归档…")
                                                                  : QStringLiteral("重读目录并归档");
        // Passed through unchanged. isRefreshingPendingArchives affects only the title of this
        // button, so a caller that wants it disabled during a refresh must pass false here.
        controls.refreshEnabled = input.canRefreshPendingArchives;
    }
    return controls;
}

bool inboxProcessButtonEnabled(bool isProcessing, bool isSyncing, bool hasActiveDownload, bool waitsForLocalData)
{
    return !isProcessing && !isSyncing && !hasActiveDownload && !waitsForLocalData;
}

QString archiveBatchSummaryText(const ArchiveBatchSummary &summary)
{
    // Each arg() call fills the lowest-numbered marker still in the string, so the calls must keep
    // this order. Counts of 3 archived, 5 attempted and 2 remaining read "已归档 3 项（共尝试 5 项），仍有 2
    // 项待归档。"
    return QStringLiteral("已归档 %1 项（共尝试 %2 项），仍有 %3 项待归档。")
        .arg(summary.archivedCount)
        .arg(summary.attemptedCount)
        .arg(summary.remainingCount);
}
