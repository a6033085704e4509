/*
 * Writes the task list and the audit log, and turns exceptions from the stores into states or
 * return values. Saves are gathered into rounds that a single writer coroutine works through, so
 * two writes of the list do not run at once. updateTask() and updateTasks() change memory first
 * and save afterwards, whereas commitTasksAfterSave() lets a change reach memory only once it is
 * on disk. Audit appends report success as a bool and keep m_auditConnectionState in step.
 */
#include "DeliveryStore.h"

#include "model/DeliveryTaskPersisting.h"
#include "model/JSONLAuditStore.h"
#include "store/ErrorDescription.h"

#include <QDateTime>

QCoro::Task<> DeliveryStore::persistTasks()
{
    if (!m_loadPersistedTasks)
        co_return;
    // While a load failure stands, nothing is written, so the list in memory cannot replace a task
    // file that could not be read.
    if (const std::optional<QString> refusal = taskFileProtectionFailure()) {
        m_syncState = DeliverySyncState::failed(*refusal);
        publish();
        co_return;
    }
    const std::optional<QString> failure = co_await whileAlive(saveTaskList({}));
    if (failure) {
        m_syncState = DeliverySyncState::failed(QStringLiteral("本地收件箱保存失败：") + *failure);
        publish();
    }
}

// Joins the round that has not started yet. Three calls made during a running write share one
// round and cost one further save, not three.
QCoro::Task<std::optional<QString>> DeliveryStore::saveTaskList(TaskListChange unpublished)
{
    if (!m_nextTaskSave)
        m_nextTaskSave = std::make_shared<TaskSaveRound>();
    if (unpublished)
        m_nextTaskSave->unpublishedChanges.append(std::move(unpublished));
    // Both are taken before the writer starts, because it moves the round out of m_nextTaskSave
    // and leaves that null.
    const std::shared_ptr<const std::optional<QString>> outcome = m_nextTaskSave->failure;
    const QFuture<void> written = m_nextTaskSave->written();
    // A running writer needs no start: its loop looks at m_nextTaskSave again after each round.
    if (!m_isWritingTasks)
        m_taskScope.start(writeTaskSaveRounds());
    co_await whileAlive(written);
    // A copy: QCoro moves what co_return is given, and the round's other waiters read it too.
    std::optional<QString> failure = *outcome;
    co_return failure;
}

QCoro::Task<> DeliveryStore::writeTaskSaveRounds()
{
    m_isWritingTasks = true;
    while (m_nextTaskSave) {
        // From here on new requests open another round, since this one's list is about to be
        // fixed.
        const std::shared_ptr<TaskSaveRound> round = std::exchange(m_nextTaskSave, nullptr);
        // The unpublished changes go into a copy, so m_tasks does not show them before the save
        // has succeeded; after a failure they are simply dropped.
        QList<DeliveryTask> written = m_tasks;
        for (const TaskListChange &change : std::as_const(round->unpublishedChanges))
            change(written);
        sortNewestFirst(written);
        try {
            co_await whileAlive(m_services.taskStore->save(written));
        } catch (const std::exception &error) {
            *round->failure = localizedDescription(error);
        }
        const std::optional<QString> failure = *round->failure;
        // Callers learn of a failure through saveTaskList()'s result. A follow-up round is begun
        // by the writer itself with nobody waiting, so its failure has to be shown here.
        if (failure && round->reportsFailure) {
            m_syncState = DeliverySyncState::failed(QStringLiteral("本地收件箱保存失败：") + *failure);
            publish();
        }
        // Each change runs a second time here, on a list that may differ, so it must tolerate
        // being applied twice and must not rely on positions found earlier.
        if (!failure && !round->unpublishedChanges.isEmpty()) {
            // Other operations may have changed the list while the write ran: the changes are applied to
            // the list as it stands now, and when that differs from what was written it is written again.
            for (const TaskListChange &change : std::as_const(round->unpublishedChanges))
                change(m_tasks);
            sortNewestFirst(m_tasks);
            publish();
            // A round already waiting will write m_tasks anyway. Both lists are sorted the same
            // way, so the comparison reacts to content rather than to the order in which changes
            // were applied.
            if (!m_nextTaskSave && m_tasks != written) {
                m_nextTaskSave = std::make_shared<TaskSaveRound>();
                m_nextTaskSave->reportsFailure = true;
            }
        }
        // Comes after m_tasks is updated, so a waiter that resumes finds its change in memory and
        // the outcome set.
        round->finish();
    }
    // No suspension lies between the last loop test and this reset, so a request cannot slip in
    // between and be left without a writer.
    m_isWritingTasks = false;
}

QCoro::Task<bool> DeliveryStore::appendAudit(AuditEvent event)
{
    return appendAuditEvents({std::move(event)});
}

// Does not throw for a failed append: the caller gets false and the reason is published in the
// audit connection state.
QCoro::Task<bool> DeliveryStore::appendAuditEvents(QList<AuditEvent> events)
{
    std::optional<QString> failure;
    try {
        co_await whileAlive(m_services.auditStore->append(std::move(events)));
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
    }
    co_return publishAuditOutcome(failure, QStringLiteral("审计日志写入失败："));
}

QCoro::Task<bool> DeliveryStore::appendAuditEventIfAbsent(AuditEvent event)
{
    std::optional<QString> failure;
    try {
        co_await whileAlive(m_services.auditStore->appendIfAbsent(event));
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
    }
    co_return publishAuditOutcome(failure, QStringLiteral("审计日志补写失败："));
}

// A success also clears an earlier failure, because the state is set to available again and the
// file path is read anew.
bool DeliveryStore::publishAuditOutcome(const std::optional<QString> &failure, const QString &failurePrefix)
{
    if (failure) {
        m_auditConnectionState = ServiceConnectionState::failed(failurePrefix + *failure);
        publish();
        return false;
    }
    m_auditFilePath = m_services.auditStore->fileURL();
    m_auditConnectionState = ServiceConnectionState::available(QStringLiteral("最小字段日志已就绪"));
    publish();
    return true;
}

AuditEvent DeliveryStore::makeAuditEvent(AuditEventKind kind, AuditOutcome outcome)
{
    return AuditEvent{.id = QUuid::createUuid(),
                      .occurredAt = QDateTime::currentDateTimeUtc(),
                      .kind = kind,
                      .outcome = outcome};
}

AuditEvent DeliveryStore::makeTaskAuditEvent(AuditEventKind kind, AuditOutcome outcome, const DeliveryTask &task)
{
    AuditEvent event = makeAuditEvent(kind, outcome);
    event.taskID = task.id;
    event.messageRowID = task.messageID;
    event.caseNumber = task.caseNumber;
    return event;
}

AuditEvent DeliveryStore::makeTaskMatchAuditEvent(AuditEventKind kind, AuditOutcome outcome, const DeliveryTask &task)
{
    AuditEvent event = makeTaskAuditEvent(kind, outcome, task);
    event.matchCount = task.matchedCasePath ? 1 : 0;
    event.matchBasis = task.matchBasis;
    return event;
}

// True means that the task was found, not that it was saved. A failed save appears in m_syncState,
// and the change stays in memory.
QCoro::Task<bool> DeliveryStore::updateTask(QUuid taskID, TaskChange change)
{
    if (indexOfTask(taskID) < 0)
        co_return false;
    applyToCurrentTasks([&](QList<DeliveryTask> &tasks) {
        for (DeliveryTask &task : tasks) {
            if (task.id == taskID)
                change(task);
        }
    });
    co_await whileAlive(persistTasks());
    co_return true;
}

QCoro::Task<> DeliveryStore::updateTasks(TaskListChange change)
{
    applyToCurrentTasks(change);
    co_await whileAlive(persistTasks());
}

// An empty result means success. Without persistence there is no save to wait for, so the change
// is applied at once.
QCoro::Task<std::optional<QString>> DeliveryStore::commitTasksAfterSave(TaskListChange change)
{
    if (m_loadPersistedTasks) {
        if (const std::optional<QString> refusal = taskFileProtectionFailure())
            co_return refusal;
        co_return co_await whileAlive(saveTaskList(std::move(change)));
    }
    applyToCurrentTasks(change);
    co_return std::nullopt;
}

// Captures by value, since the function may run after the caller's arguments are gone. An id that
// has vanished from the list by then changes nothing.
DeliveryStore::TaskListChange DeliveryStore::changingTask(QUuid taskID, TaskChange change)
{
    return [taskID, change = std::move(change)](QList<DeliveryTask> &tasks) {
        for (DeliveryTask &task : tasks) {
            if (task.id == taskID)
                change(task);
        }
    };
}

void DeliveryStore::applyToCurrentTasks(const TaskListChange &change)
{
    change(m_tasks);
    sortNewestFirst(m_tasks);
    publish();
}

std::optional<QString> DeliveryStore::taskFileProtectionFailure() const
{
    return m_taskFileLoadFailure;
}
