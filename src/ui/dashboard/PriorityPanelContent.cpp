/*
 * Builds the display values of the three dashboard panels from a task list and counts computed
 * beforehand. Nothing is counted or searched here: priorityPanels copies each number and uses the
 * matching position to pick the one task that summaryAt turns into text. The results are plain
 * values that can be stored and compared without the task list.
 */
#include "ui/dashboard/PriorityPanelContent.h"

#include "ui/dashboard/DeliveryTaskTexts.h"
#include "ui/design/DeliveryTaskLabels.h"

namespace {

std::optional<PriorityTaskSummary> summaryAt(const QList<DeliveryTask> &tasks, std::optional<qsizetype> position,
                                             const QTimeZone &zone)
{
    if (!position)
        return std::nullopt;
    // QList::at needs a position inside the list, so the counts must belong to this same list in
    // its present order. A position kept from a longer, older list would be out of range.
    return priorityTaskSummary(tasks.at(*position), zone);
}

} // namespace

QString PriorityPanelContent::buttonTitle() const
{
    if (count > 0)
        return QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 项");
    return QStringLiteral("查看");
}

PriorityTaskSummary priorityTaskSummary(const DeliveryTask &task, const QTimeZone &zone)
{
    // The received time becomes text for the given zone here, so a change of zone needs a new
    // summary.
    return {.caseNumber = DeliveryTaskLabels::caseNumber(task),
            .courtName = DeliveryTaskLabels::courtName(task),
            .status = task.status,
            .statusTitle = DeliveryTaskLabels::status(task),
            .documentSummary = DeliveryTaskTexts::documentSummary(task),
            .receivedTime = DeliveryTaskTexts::receivedTime(task.receivedAt, zone)};
}

QList<PriorityPanelContent> priorityPanels(const QList<DeliveryTask> &tasks, const DashboardCounts &counts,
                                           const QTimeZone &zone)
{
    // The number and the summary come from separate fields of counts; they agree only if both were
    // computed from the same list.
    return {
        {.count = counts.downloadable,
         .title = QStringLiteral("立即处理"),
         .subtitle = QStringLiteral("唯一匹配，等待安全下载"),
         .symbol = QStringLiteral("arrow.down.doc"),
         .tint = AppPalette::brand,
         .emphasized = true,
         .task = summaryAt(tasks, counts.firstDownloadable, zone),
         .emptyText = QStringLiteral("当前没有待下载事项"),
         .actionTitle = QStringLiteral("查看待处理"),
         .destination = AppSection::inbox},
        {.count = counts.pendingReview,
         .title = QStringLiteral("等待异常"),
         .subtitle = QStringLiteral("案号或案件目录需要人工判断"),
         .symbol = QStringLiteral("exclamationmark.triangle"),
         .tint = AppPalette::negative,
         .emphasized = false,
         .task = summaryAt(tasks, counts.firstPendingReview, zone),
         .emptyText = QStringLiteral("当前没有待处理异常"),
         .actionTitle = QStringLiteral("处理异常"),
         .destination = AppSection::review},
        {.count = counts.pendingArchive,
         .title = QStringLiteral("已下载待归档"),
         .subtitle = QStringLiteral("PDF 已安全暂存，等待归档"),
         .symbol = QStringLiteral("tray.and.arrow.down"),
         .tint = AppPalette::positive,
         .emphasized = false,
         .task = summaryAt(tasks, counts.firstPendingArchive, zone),
         .emptyText = QStringLiteral("当前没有待归档文书"),
         .actionTitle = QStringLiteral("查看已下载"),
         .destination = AppSection::downloaded},
    };
}
