/*
 * Archives many tasks by awaiting archiveTask for one after the other, which it needs because
 * archiveTask refuses a second task while one is active. The ids are collected beforehand and the
 * results counted afterwards from the tasks' own state. refreshPendingArchives first matches the
 * tasks against the re-read index and keeps its two flags raised while it works.
 */
#include "store/DeliveryStore.h"

#include <algorithm>

namespace {

QList<QUuid> idsOf(const QList<DeliveryTask> &tasks)
{
    QList<QUuid> ids;
    ids.reserve(tasks.size());
    for (const DeliveryTask &task : tasks)
        ids.append(task.id);
    return ids;
}

} // namespace

QCoro::Task<ArchiveBatchSummary> DeliveryStore::archiveAllArchivableTasks()
{
    const QList<QUuid> taskIDs = idsOf(archivableTasks());
    // Each call applies its own guards; a refusal shows only in that task's archive state.
    for (const QUuid &taskID : taskIDs)
        co_await whileAlive(archiveTask(taskID, false));
    // archiveTask returns no result, so success is read from the task itself: five ids with three
    // completed give 5 attempted and 3 archived.
    const auto archived = std::count_if(taskIDs.cbegin(), taskIDs.cend(),
                                        [this](const QUuid &taskID) { return isTaskCompleted(taskID); });
    co_return ArchiveBatchSummary{.attemptedCount = int(taskIDs.size()),
                                  .archivedCount = int(archived),
                                  .remainingCount = int(pendingArchiveTasks().size())};
}

bool DeliveryStore::canRefreshPendingArchives() const
{
    return canManageLocalData() && !m_isRefreshingPendingArchives && m_caseRootURL.has_value()
           && m_settings.caseDirectoryAccessEnabled && !pendingArchiveTasks().isEmpty();
}

QCoro::Task<> DeliveryStore::refreshPendingArchives(std::stop_token stopToken)
{
    if (!canRefreshPendingArchives())
        co_return;
    // Raised before the first suspension, so canRefreshPendingArchives turns a second refresh
    // away. Each later exit has to lower it again.
    m_isRefreshingPendingArchives = true;
    m_pendingArchiveRefreshMessage = QStringLiteral("正在重读现有归档目录…");
    publish();

    co_await whileAlive(rematchWithCurrentIndex());
    if (m_caseDirectoryConnectionState.kind != ServiceConnectionState::Kind::available) {
        m_pendingArchiveRefreshMessage =
            QStringLiteral("目录重读失败，请在设置中检查案件根目录授权后重试。暂存文书仍保留。");
        m_isRefreshingPendingArchives = false;
        publish();
        co_return;
    }

    // Taken only after the rematch, since the new index can change which tasks are archivable.
    const QList<QUuid> taskIDs = idsOf(archivableTasks());
    // The refresh itself is the processing here, so its archive calls go in as automatic ones.
    m_isProcessingDeliveries = true;
    publish();
    for (qsizetype position = 0; position < taskIDs.size(); ++position) {
        // Checked between tasks only, so a started archive runs to its end. The break still
        // reaches the closing message and the lowering of both flags.
        if (stopToken.stop_requested())
            break;
        m_pendingArchiveRefreshMessage =
            QStringLiteral("正在归档 %1/%2 项…").arg(position + 1).arg(taskIDs.size());
        publish();
        co_await whileAlive(archiveTask(taskIDs.at(position), true));
    }

    const auto archived = std::count_if(taskIDs.cbegin(), taskIDs.cend(),
                                        [this](const QUuid &taskID) { return isTaskCompleted(taskID); });
    const qsizetype remaining = pendingArchiveTasks().size();
    QString message = QStringLiteral("已重读目录，归档 %1 项，仍待归档 %2 项。").arg(archived).arg(remaining);
    if (remaining != 0)
        message += QStringLiteral("未匹配、匹配不唯一或校验未通过的事项请逐条核对。");
    m_pendingArchiveRefreshMessage = message;
    m_isProcessingDeliveries = false;
    m_isRefreshingPendingArchives = false;
    publish();
}
