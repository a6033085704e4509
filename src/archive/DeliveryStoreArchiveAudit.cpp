/*
 * Writes out the audit events that a completed archive left in its task, then marks that task's
 * audit as complete. backfillPendingArchiveAudit does the work, both at the end of archiveTask and
 * on a retry, where retryArchiveAudit checks the conditions and backfillArchiveAuditOf claims
 * m_activeArchiveTaskID around it. The events leave the task only after all of them are appended,
 * so a broken attempt can be repeated without copying a file again.
 */
#include "store/DeliveryStore.h"

#include "archive/DeliveryStoreArchiveSupport.h"

#include <algorithm>

using namespace DeliveryStoreArchiveSupport;

namespace {

// One corrective event is enough to mark the whole list, and the outcome is then shown in
// m_rearchiveStates as well.
bool isRearchiveBackfill(const QList<AuditEvent> &events)
{
    return std::any_of(events.cbegin(), events.cend(), [](const AuditEvent &event) {
        return event.archiveOperation == CaseArchiveOperation::correctiveRearchive;
    });
}

// Duplicates and preserved conflicts also count as documents: a plan, two archived, one duplicate
// and one conflict give four documents, one duplicate and one conflict. The completion time is
// that of this backfill, not of the filing.
CaseArchiveSummary summaryOf(const QList<AuditEvent> &events)
{
    CaseArchiveSummary summary{.completedAt = QDateTime::currentDateTimeUtc()};
    for (const AuditEvent &event : events) {
        switch (event.kind) {
        case AuditEventKind::documentArchiveDeduplicated:
            ++summary.duplicateCount;
            ++summary.documentCount;
            break;
        case AuditEventKind::documentArchiveConflictPreserved:
            ++summary.conflictCount;
            ++summary.documentCount;
            break;
        case AuditEventKind::documentArchived:
            ++summary.documentCount;
            break;
        default:
            break;
        }
    }
    return summary;
}

} // namespace

// False means no completed task, no pending events, a failed append or a failed save. Only the
// failed save sets states of its own; for the others the caller has to show something.
QCoro::Task<bool> DeliveryStore::backfillPendingArchiveAudit(QUuid taskID)
{
    const auto found = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const DeliveryTask &task) {
        return task.id == taskID && task.status == DeliveryTaskStatus::completed;
    });
    if (found == m_tasks.cend())
        co_return false;
    // Copied out of the task, because the iterator into m_tasks may not survive the suspensions
    // below.
    const QList<AuditEvent> events = found->pendingArchiveAuditEvents.value_or(QList<AuditEvent>());
    if (events.isEmpty())
        co_return false;
    const bool rearchive = isRearchiveBackfill(events);

    // Appending is keyed by event id, so events written by an earlier attempt are not written twice.
    for (const AuditEvent &event : events) {
        if (!co_await whileAlive(appendAuditEventIfAbsent(event)))
            co_return false;
    }

    // The flag, the events and the note change in one save, so a stored task does not claim a
    // complete audit while still listing pending events.
    const TaskListChange completion = changingTask(taskID, [](DeliveryTask &task) {
        task.archiveAuditComplete = true;
        task.pendingArchiveAuditEvents.reset();
        task.auditNote.remove(pendingAuditNoteSuffix());
    });
    QCoro::Task<std::optional<QString>> saving = commitTasksAfterSave(completion);
    if (const std::optional<QString> failure = co_await whileAlive(std::move(saving))) {
        m_syncState = DeliverySyncState::failed(QStringLiteral("审计补写状态保存失败：") + *failure);
        const CaseArchiveState state = CaseArchiveState::failed(
            QStringLiteral("审计记录已补写，但完成状态未能保存；可安全重试，系统会按事件编号去重。"), true);
        m_archiveStates.insert(taskID, state);
        if (rearchive)
            m_rearchiveStates.insert(taskID, state);
        publish();
        co_return false;
    }

    const CaseArchiveState state = CaseArchiveState::succeeded(summaryOf(events));
    m_archiveStates.insert(taskID, state);
    if (rearchive)
        m_rearchiveStates.insert(taskID, state);
    publish();
    co_return true;
}

bool DeliveryStore::hasPendingArchiveAudit(const DeliveryTask &task)
{
    return task.status == DeliveryTaskStatus::completed && task.archiveAuditComplete == false
           && !task.pendingArchiveAuditEvents.value_or(QList<AuditEvent>()).isEmpty();
}

// Stricter than archiveTask about processing: there is no exemption for automatic calls here, and
// any active archive blocks the retry.
bool DeliveryStore::canRetryArchiveAudit(const DeliveryTask &task) const
{
    return hasPendingArchiveAudit(task) && !m_activeArchiveTaskID && !m_activeDownloadTaskID
           && !m_isProcessingDeliveries && m_syncState.kind != DeliverySyncState::Kind::syncing
           && !isRewritingLocalTasks();
}

QCoro::Task<> DeliveryStore::retryArchiveAudit(QUuid taskID)
{
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found || !canRetryArchiveAudit(*found))
        co_return;
    co_await whileAlive(backfillArchiveAuditOf(*found));
}

// Sets the active id without looking at it, so the caller must have checked canRetryArchiveAudit
// first. On success the final states come from backfillPendingArchiveAudit, and the id is released
// either way.
QCoro::Task<> DeliveryStore::backfillArchiveAuditOf(DeliveryTask found)
{
    const QUuid taskID = found.id;
    m_activeArchiveTaskID = taskID;
    m_archiveStates.insert(taskID, CaseArchiveState::working());
    const bool rearchive = isRearchiveBackfill(found.pendingArchiveAuditEvents.value_or(QList<AuditEvent>()));
    if (rearchive)
        m_rearchiveStates.insert(taskID, CaseArchiveState::working());
    publish();

    if (!co_await whileAlive(backfillPendingArchiveAudit(taskID))) {
        m_archiveStates.insert(
            taskID, CaseArchiveState::failed(
                        QStringLiteral("审计补写仍未完成；归档文件没有再次复制，可在修复审计存储后重试。"), true));
        if (rearchive)
            m_rearchiveStates.insert(
                taskID, CaseArchiveState::failed(
                            QStringLiteral("审计补写仍未完成；重新归档文件没有再次复制，可在修复审计存储后重试。"),
                            true));
        publish();
    }
    clearActiveTaskID(ActiveTaskFlag::archive, taskID);
}
