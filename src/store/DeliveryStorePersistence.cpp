#include "DeliveryStore.h"

#include "model/DeliveryTaskPersisting.h"
#include "model/JSONLAuditStore.h"
#include "store/ErrorDescription.h"

#include <QDateTime>

QCoro::Task<> DeliveryStore::persistTasks()
{
    if (!m_loadPersistedTasks)
        co_return;
    if (const std::optional<QString> refusal = taskFileProtectionFailure()) {
        m_syncState = DeliverySyncState::failed(*refusal);
        publish();
        co_return;
    }
    const QList<DeliveryTask> snapshot = m_tasks;
    std::optional<QString> failure;
    try {
        co_await whileAlive(m_services.taskStore->save(snapshot));
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
    }
    if (failure) {
        m_syncState = DeliverySyncState::failed(QStringLiteral("本地收件箱保存失败：") + *failure);
        publish();
    }
}

QCoro::Task<bool> DeliveryStore::appendAudit(AuditEvent event)
{
    std::optional<QString> failure;
    try {
        co_await whileAlive(m_services.auditStore->append(event));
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

QCoro::Task<std::optional<QString>> DeliveryStore::commitTasksAfterSave(TaskListChange change)
{
    if (m_loadPersistedTasks) {
        if (const std::optional<QString> refusal = taskFileProtectionFailure())
            co_return refusal;
        QList<DeliveryTask> candidate = m_tasks;
        change(candidate);
        sortNewestFirst(candidate);
        std::optional<QString> failure;
        try {
            co_await whileAlive(m_services.taskStore->save(candidate));
        } catch (const std::exception &error) {
            failure = localizedDescription(error);
        }
        if (failure)
            co_return failure;
        // Other operations may have changed the list while the save ran: apply this change to the
        // list as it stands now, and save again when that differs from what was written.
        applyToCurrentTasks(change);
        if (m_tasks != candidate)
            co_await whileAlive(persistTasks());
        co_return std::nullopt;
    }
    applyToCurrentTasks(change);
    co_return std::nullopt;
}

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
