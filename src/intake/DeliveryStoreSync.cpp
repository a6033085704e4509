#include "store/DeliveryStore.h"

#include "intake/CourtMessageDataSource.h"
#include "intake/IntegerDatedPages.h"
#include "intake/MessagesDataSourceError.h"
#include "model/DeliveryTaskPersisting.h"
#include "model/MessagesSyncCursorPersisting.h"
#include "platform/core/UntilStopped.h"
#include "store/DeliverySyncReading.h"
#include "store/ErrorDescription.h"

namespace {

// The tasks read again with their messages, followed by the new tasks that are not in the list yet.
// Pure, so it can be applied again to the list as it stands after the saves.
DeliveryStore::TaskListChange syncChange(QHash<qint64, ParsedCourtMessage> knownMessages,
                                         QList<CaseCandidate> candidates, bool caseRootReady,
                                         QList<DeliveryTask> importedTasks)
{
    return [=](QList<DeliveryTask> &tasks) {
        tasks = DeliveryStore::reconcileExistingTasks(tasks, knownMessages, candidates, caseRootReady).tasks;
        QSet<qint64> known;
        for (const DeliveryTask &task : std::as_const(tasks))
            known.insert(task.messageID);
        for (const DeliveryTask &task : importedTasks) {
            if (!known.contains(task.messageID))
                tasks.append(task);
        }
    };
}

// A stop request came while the Messages database was read: the sync keeps nothing of the read.
struct ReadStopped {};

// What a read gave, unless the stop came first or meanwhile.
template<typename T>
T unlessStopped(std::optional<T> result, const std::stop_token &stopToken)
{
    if (!result || stopToken.stop_requested())
        throw ReadStopped{};
    return std::move(*result);
}

// Awaits a read of the Messages file, holding its lane until the read has returned, however it ends: a stop
// may let the read go, and while the lane is held no other read of that file starts.
template<typename T>
QCoro::Task<T> holdingLane(FileLane::Held lane, QCoro::Task<T> read)
{
    const FileLane::Held held = std::move(lane);
    co_return co_await std::move(read);
}

} // namespace

std::optional<MessagesReadCursor> DeliveryStore::fallbackMessagesCursor(const QList<DeliveryTask> &tasks)
{
    QList<RawMessageRecord> records;
    for (const DeliveryTask &task : tasks) {
        if (task.source != DeliveryTaskSource::pastedText)
            records.append(
                RawMessageRecord{.messageID = task.messageID, .receivedAt = task.receivedAt, .sender = task.sender});
    }
    return MessagesReadCursor::latest(records);
}

QCoro::Task<> DeliveryStore::synchronizeMessages(DeliveryProcessingScope scope)
{
    co_await whileAlive(synchronizeMessages(scope, std::stop_token()));
}

QCoro::Task<bool> DeliveryStore::synchronizeMessages(DeliveryProcessingScope scope, std::stop_token stopToken)
{
    // A sync before the start-up has the tasks and the cursor, or while a switch moves them to another
    // file's row IDs, would read messages against the wrong ones.
    if (m_activeArchiveTaskID || m_caseDirectoryConnectionState.kind == ServiceConnectionState::Kind::checking
        || m_isScanningArchivedSummons || m_isPreparingLocalServices || m_isSwitchingMessagesDatabase) {
        m_syncState = DeliverySyncState::failed(
            QStringLiteral("正在归档或重新索引案件目录，完成前不会刷新或覆盖本地任务。"));
        publish();
        co_return true;
    }
    if (m_syncState.kind == DeliverySyncState::Kind::syncing)
        co_return true;
    // The unreadable task file still holds the user's history; a sync would save a new list over it.
    if (const std::optional<QString> refusal = taskFileProtectionFailure()) {
        m_syncState = DeliverySyncState::failed(*refusal);
        publish();
        co_return true;
    }
    const DeliverySyncState syncBefore = m_syncState;
    const ServiceConnectionState connectionBefore = m_messagesConnectionState;
    m_syncState = DeliverySyncState::syncing();
    m_messagesConnectionState = ServiceConnectionState::checking();
    publish();

    std::optional<MessagesDataSourceError> sourceError;
    std::optional<QString> otherError;
    bool abandoned = false;
    DeliverySyncBatch batch;
    QList<QUuid> resolved;
    DeliverySyncSummary summary;
    const QString path = m_services.messagesDataSource->databasePath();
    FileLane::Held lane;
    try {
        // A read a stop let go still holds a thread, blocked where the file stopped answering: the run ends at
        // once rather than wait for it.
        if (isLetGoMessagesRead(path))
            throw MessagesDataSourceError(MessagesDataSourceError::Case::notAnswering);
        // Any other read of the file is waited for, holding no thread, until it returns or a stop comes.
        QCoro::Task<std::optional<FileLane::Held>> waiting = untilStopped(FileLane::take(path), stopToken);
        lane = unlessStopped(co_await whileAlive(std::move(waiting)), stopToken);
        QCoro::Task<std::optional<MessagesAccess>> checking =
            untilStopped(holdingLane(lane, m_services.messagesDataSource->checkAccess()), stopToken);
        const MessagesAccess access = unlessStopped(co_await whileAlive(std::move(checking)), stopToken);
        m_settings.messagesAccessEnabled = access.readable;
        m_messagesConnectionState = ServiceConnectionState::available(QStringLiteral("只读同步连接正常"));
        publish();

        std::optional<MessagesReadCursor> cursor;
        if (scope == DeliveryProcessingScope::newMessages)
            cursor = m_messagesCursor ? m_messagesCursor : fallbackMessagesCursor(m_tasks);
        const bool caseRootReady = m_settings.caseDirectoryAccessEnabled;
        const QList<CaseCandidate> candidates = m_caseCandidates;
        QSet<qint64> known;
        for (const DeliveryTask &task : std::as_const(m_tasks))
            known.insert(task.messageID);

        // A page at a time, each taken before the next is read. A stopped read hands over no further page,
        // so the pages never reach this frame once the sync has let the read go.
        DeliverySyncReading reading(DeliverySyncReading::RowOrder::unordered, known, candidates, caseRootReady);
        // Built in its own statement: GCC 12 destroys a capturing lambda twice inside a co_await expression.
        QCoro::Task<bool> readingPages = readIntegerDatedPages(
            *m_services.messagesDataSource, cursor,
            [&](const QList<RawMessageRecord> &records) { reading.take(records); }, stopToken);
        QCoro::Task<std::optional<bool>> pages = untilStopped(holdingLane(lane, std::move(readingPages)), stopToken);
        if (!unlessStopped(co_await whileAlive(std::move(pages)), stopToken)) {
            // Only the database can order dates stored as text or real numbers: all rows in its order.
            reading = DeliverySyncReading(DeliverySyncReading::RowOrder::newestFirst, known, candidates, caseRootReady);
            QCoro::Task<std::optional<QList<RawMessageRecord>>> rows =
                untilStopped(holdingLane(lane, m_services.messagesDataSource->fetchMessages(std::nullopt, cursor)),
                             stopToken);
            reading.take(unlessStopped(co_await whileAlive(std::move(rows)), stopToken));
        }
        lane.reset();

        const TaskReconciliation reconciliation =
            reconcileExistingTasks(m_tasks, reading.knownMessages(), candidates, caseRootReady);
        resolved = reconciliation.resolvedTaskIDs;
        batch = reading.batch();

        summary = batch.summary;
        summary.scope = scope;
        summary.resolvedReviewCount = 0;
        for (const QUuid &id : std::as_const(resolved)) {
            const auto found = std::find_if(reconciliation.tasks.cbegin(), reconciliation.tasks.cend(),
                                            [&](const DeliveryTask &task) { return task.id == id; });
            if (found != reconciliation.tasks.cend() && found->status == DeliveryTaskStatus::ignored)
                ++summary.ignoredCount;
            else
                ++summary.resolvedReviewCount;
        }

        const TaskListChange change =
            syncChange(reading.knownMessages(), candidates, caseRootReady, batch.importedTasks);
        QList<DeliveryTask> updated = m_tasks;
        change(updated);
        sortNewestFirst(updated);
        if (m_loadPersistedTasks) {
            co_await whileAlive(m_services.taskStore->save(updated));
            if (const std::optional<MessagesReadCursor> newest = reading.newest()) {
                co_await whileAlive(m_services.messagesCursorStore->save(*newest));
                m_messagesCursor = newest;
            }
        }
        // Operations that ran during the waits changed the list as it stands now: keep their work.
        applyToCurrentTasks(change);
        if (!batch.importedTasks.isEmpty())
            m_selectedTaskID = batch.importedTasks.first().id;
        publish();
        if (m_loadPersistedTasks && m_tasks != updated)
            co_await whileAlive(persistTasks());
    } catch (const ReadStopped &) {
        abandoned = true;
        // Stopped while it waited for another read of the file: that read has not returned either, and the
        // run ends as one whose own read the stop let go.
        m_abandonedMessagesRead = lane ? std::weak_ptr<const FileLane::Pass>(lane) : FileLane::holder(path);
        // Held by the read alone from now on: gone once it has returned, even while this run ends.
        lane.reset();
    } catch (const MessagesDataSourceError &error) {
        sourceError = error;
    } catch (const std::exception &error) {
        otherError = localizedDescription(error);
    }

    if (abandoned) {
        // Nothing was kept: the states go back to what they were, and the read, whenever it returns, finds
        // nobody waiting for it. Until then the row says the file has not answered, and then what it said.
        m_syncState = syncBefore;
        m_messagesConnectionState = connectionBefore;
        publish();
        own(publishOnceMessagesFileIsFree(path));
        co_await whileAlive(appendAudit(makeAuditEvent(AuditEventKind::messagesSynchronized, AuditOutcome::stopped)));
        co_return false;
    }
    if (sourceError || otherError) {
        if (sourceError && sourceError->errorCase() == MessagesDataSourceError::Case::notAnswering) {
            // The file was not read: the row says it has not answered for as long as the read a stop let go
            // has not returned, then what was checked before.
            m_messagesConnectionState = connectionBefore;
            m_syncState = DeliverySyncState::failed(sourceError->message());
        } else if (sourceError) {
            m_settings.messagesAccessEnabled = false;
            m_messagesConnectionState = sourceError->errorCase() == MessagesDataSourceError::Case::permissionDenied
                                            ? ServiceConnectionState::permissionRequired(sourceError->message())
                                            : ServiceConnectionState::failed(sourceError->message());
            m_syncState = DeliverySyncState::failed(sourceError->message());
        } else {
            m_syncState = DeliverySyncState::failed(*otherError);
        }
        publish();
        co_await whileAlive(appendAudit(makeAuditEvent(AuditEventKind::messagesSynchronized, AuditOutcome::failed)));
        co_return true;
    }

    // One append for the whole sync: a quit or a kill in it keeps every line or none, and none is what the
    // next start writes back from the saved tasks.
    QList<AuditEvent> events;
    for (const DeliveryTask &task : std::as_const(batch.importedTasks)) {
        const std::optional<DeliveryTask> current = this->task(task.id);
        events.append(importAuditEvent(current ? *current : task));
    }
    for (const QUuid &id : std::as_const(resolved)) {
        const std::optional<DeliveryTask> current = task(id);
        if (!current)
            continue;
        const bool ignored = current->status == DeliveryTaskStatus::ignored;
        events.append(makeTaskMatchAuditEvent(ignored ? AuditEventKind::deliveryIgnored : AuditEventKind::caseMatchEvaluated,
                                              ignored ? AuditOutcome::stopped : AuditOutcome::succeeded, *current));
    }
    AuditEvent finished = makeAuditEvent(AuditEventKind::messagesSynchronized, AuditOutcome::succeeded);
    finished.matchCount = summary.importedCount;
    events.append(finished);
    co_await whileAlive(appendAuditEvents(std::move(events)));

    m_syncState = DeliverySyncState::succeeded(summary, QDateTime::currentDateTimeUtc());
    publish();
    co_return true;
}
