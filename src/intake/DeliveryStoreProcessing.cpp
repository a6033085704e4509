/*
 * Runs one pass over the deliveries: it synchronizes the messages, picks the tasks to work on,
 * then downloads or resumes them one at a time and counts the results. startProcessing launches
 * runProcessingTask, which wraps runProcessing and releases the stop source once the pass is over.
 * The loop works on task IDs and looks states up afresh, because the task list can change during
 * each await.
 */
#include "store/DeliveryStore.h"

namespace {

// A download run started and the archive is judged by the task's states at the end.
bool hasFailed(const DeliveryStore &store, const QUuid &taskID)
{
    return store.downloadState(taskID).kind == CourtDownloadState::Kind::failed
           || store.archiveState(taskID).kind == CaseArchiveState::Kind::failed;
}

} // namespace

// m_processingStop doubles as the mark of a run launched here. It is set before the coroutine
// starts, so a second call returns at once.
void DeliveryStore::startProcessing(DeliveryProcessingScope scope)
{
    if (m_processingStop || m_isProcessingDeliveries || m_isScanningArchivedSummons)
        return;
    m_processingStop.emplace();
    const std::stop_token stopToken = m_processingStop->get_token();
    publish();
    // The run outlives this call; the store owns it.
    m_taskScope.start(runProcessingTask(scope, stopToken));
}

QCoro::Task<> DeliveryStore::runProcessingTask(DeliveryProcessingScope scope, std::stop_token stopToken)
{
    co_await whileAlive(runProcessing(scope, stopToken));
    // Reached after early returns of runProcessing too; until this reset startProcessing refuses a
    // new run.
    m_processingStop.reset();
    publish();
}

QCoro::Task<> DeliveryStore::runProcessing(DeliveryProcessingScope scope, std::stop_token stopToken)
{
    // Checked before any run state is touched, so a refused run keeps the previous summary and
    // progress.
    if (m_activeArchiveTaskID || m_caseDirectoryConnectionState.kind == ServiceConnectionState::Kind::checking
        || m_isScanningArchivedSummons || m_isPreparingLocalServices || m_isSwitchingMessagesDatabase) {
        m_syncState = DeliverySyncState::failed(
            QStringLiteral("正在归档或重新索引案件目录，完成前不会启动新的送达处理。"));
        publish();
        co_return;
    }
    if (m_isProcessingDeliveries)
        co_return;
    m_isProcessingDeliveries = true;
    m_activeProcessingScope = scope;
    m_lastAutomationSummary.reset();
    m_batchProgress.reset();
    publish();

    // Taken before the sync appends its imports, so that new tasks can be told from old ones
    // below.
    QSet<QUuid> knownTaskIDs;
    for (const DeliveryTask &task : std::as_const(m_tasks))
        knownTaskIDs.insert(task.id);

    QCoro::Task<bool> synchronizing = synchronizeMessages(scope, stopToken);
    const bool synchronized = co_await whileAlive(std::move(synchronizing));

    // Each exit from here on goes through this. The summary is set first, so the publish in it
    // shows both together.
    const auto end = [this] {
        m_isProcessingDeliveries = false;
        m_activeProcessingScope.reset();
        publish();
    };
    if (!synchronized) {
        // Stopped while the database was read: the run ends at once, as stopped, with nothing read.
        m_lastAutomationSummary =
            DeliveryAutomationSummary{.sync = DeliverySyncSummary{.scope = scope}, .wasCancelled = true};
        end();
        co_return;
    }
    // synchronizeMessages also returns true when it failed, so the state has to be checked as
    // well. No summary is left then; the error stays in m_syncState.
    if (m_syncState.kind != DeliverySyncState::Kind::succeeded) {
        end();
        co_return;
    }
    const DeliverySyncSummary syncSummary = m_syncState.summary;
    // The sync finished before the stop was seen, so its counts are kept, unlike above.
    if (stopToken.stop_requested()) {
        m_lastAutomationSummary = DeliveryAutomationSummary{.sync = syncSummary, .wasCancelled = true};
        end();
        co_return;
    }

    QList<QUuid> chosen;
    QSet<QUuid> resumed;
    for (const DeliveryTask &task : std::as_const(m_tasks)) {
        if (!canDownload(task)) {
            // What an earlier run was cut short in is finished by the next one, whatever its scope.
            if (isAwaitingAutomaticArchive(task) || hasSummonsRecognitionCutShort(task) || hasUnwrittenReadySummons(task)
                || hasPendingArchiveAudit(task)) {
                chosen.append(task.id);
                resumed.insert(task.id);
            }
            continue;
        }
        // With A and B known and C just imported, all downloadable, this scope takes only C.
        // Resumed tasks were chosen above and never get here.
        if (scope == DeliveryProcessingScope::newMessages && knownTaskIDs.contains(task.id))
            continue;
        chosen.append(task.id);
    }
    m_batchProgress = DeliveryBatchProgress{.totalCount = int(chosen.size())};
    publish();

    QList<QUuid> attempted;
    for (const QUuid &taskID : std::as_const(chosen)) {
        // A stop takes effect between tasks. If it comes during the second of five, the loop ends
        // with two attempted and wasCancelled set.
        if (stopToken.stop_requested())
            break;
        if (m_batchProgress) {
            const std::optional<DeliveryTask> current = task(taskID);
            m_batchProgress->currentCaseNumber = current ? current->caseNumber : std::nullopt;
            publish();
        }
        attempted.append(taskID);
        QCoro::Task<> step =
            resumed.contains(taskID) ? resumeInterruptedSteps(taskID, stopToken) : m_processingDownloadStep(taskID);
        co_await whileAlive(step);
        if (m_batchProgress) {
            ++m_batchProgress->completedCount;
            // Completed wins over failed here, whereas the summary below tests the two separately
            // and can count one task in both.
            if (isTaskCompleted(taskID))
                ++m_batchProgress->archivedCount;
            else if (hasFailed(*this, taskID))
                ++m_batchProgress->failedCount;
            m_batchProgress->currentCaseNumber.reset();
            publish();
        }
    }

    DeliveryAutomationSummary summary{.sync = syncSummary,
                                      .attemptedDownloadCount = int(attempted.size()),
                                      .wasCancelled = stopToken.stop_requested()};
    for (const QUuid &taskID : std::as_const(attempted)) {
        if (isTaskCompleted(taskID))
            ++summary.archivedCount;
        if (hasFailed(*this, taskID))
            ++summary.failedProcessingCount;
    }
    m_lastAutomationSummary = summary;
    end();
}

QCoro::Task<> DeliveryStore::resumeInterruptedSteps(QUuid taskID, std::stop_token stopToken)
{
    std::optional<DeliveryTask> found = task(taskID);
    if (!found)
        co_return;
    // In the download's order: summonses and hearings first, whatever the task's archive state, then the
    // archive the download decided on.
    const bool archives = isAwaitingAutomaticArchive(*found);
    co_await whileAlive(finishSummonsSteps(taskID));
    // Read again because the summons steps may have changed or removed the task.
    found = task(taskID);
    if (found && hasPendingArchiveAudit(*found) && !m_activeArchiveTaskID) {
        // The archive was saved and its audit not yet written; the log keeps each event once.
        co_await whileAlive(backfillArchiveAuditOf(*found));
        co_return;
    }
    // The task must have been awaiting its archive both before and after the summons steps; one
    // that began waiting in between is not archived here.
    if (!archives || stopToken.stop_requested() || !found || !isAwaitingAutomaticArchive(*found))
        co_return;
    co_await whileAlive(archiveTask(taskID, true));
}
