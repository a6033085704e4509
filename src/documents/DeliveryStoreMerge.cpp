/*
 * Decides whether a task's downloaded PDFs may be merged, then runs the merge while publishing its
 * progress. Both functions read the same store-wide busy flags, so a merge starts only when no
 * download, archive, sync or maintenance is running. While it runs, the merge holds the active
 * download slot under its own task's ID. Each outcome is kept per task in m_stagedPDFMergeStates
 * and published after it changes.
 */
#include "store/DeliveryStore.h"

#include "documents/StagedPDFMergeError.h"
#include "documents/StagedPDFMerging.h"
#include "store/ErrorDescription.h"

#include <QDateTime>

#include <algorithm>

bool DeliveryStore::canMergeStagedPDFs(const DeliveryTask &task) const
{
    // Zero or one document is refused here, so the checks below deal with at least two.
    if (task.status != DeliveryTaskStatus::downloaded || task.documents.size() < 2)
        return false;
    const bool complete =
        std::all_of(task.documents.cbegin(), task.documents.cend(), [](const DeliveryDocument &document) {
            return document.localPath.has_value() && document.sha256.has_value();
        });
    return complete && mergeState(task.id).kind != StagedPDFMergeState::Kind::working && !m_activeDownloadTaskID
           && !m_activeArchiveTaskID && !m_isProcessingDeliveries
           && m_syncState.kind != DeliverySyncState::Kind::syncing
           && m_caseDirectoryConnectionState.kind != ServiceConnectionState::Kind::checking && !m_isManagingLocalData
           && !m_isScanningArchivedSummons;
}

QCoro::Task<> DeliveryStore::mergeStagedPDFs(QUuid taskID)
{
    // A second call for a running task leaves without a word: going on to refuse() would replace
    // its working state with a failed one.
    if (m_activeDownloadTaskID == taskID || mergeState(taskID).kind == StagedPDFMergeState::Kind::working)
        co_return;
    const auto refuse = [this, taskID](const QString &detail) {
        m_stagedPDFMergeStates.insert(taskID, StagedPDFMergeState::failed(detail));
        publish();
    };
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found) {
        refuse(QStringLiteral("未找到对应的已下载任务。"));
        co_return;
    }
    if (!canMergeStagedPDFs(*found)) {
        refuse(found->documents.size() < 2
                   ? QStringLiteral("当前至少需要 2 份已下载 PDF 才能合并。")
                   : QStringLiteral("正在执行其他下载、归档、同步或维护操作，请完成后再合并。"));
        co_return;
    }
    if (!m_services.stagedPDFMerger) {
        refuse(StagedPDFMergeError(StagedPDFMergeError::Case::writeFailed).message());
        co_return;
    }

    // The slot is taken before the first co_await. From then on canMergeStagedPDFs is false for
    // every task, since it requires an empty slot.
    m_activeDownloadTaskID = taskID;
    m_stagedPDFMergeStates.insert(taskID, StagedPDFMergeState::working());
    publish();

    // This copy of the shared pointer keeps the merger alive while the coroutine is suspended.
    const std::shared_ptr<StagedPDFMerging> merger = m_services.stagedPDFMerger;
    std::optional<StagedPDFMergeResult> result;
    QString failure;
    try {
        QCoro::Task<StagedPDFMergeResult> merging =
            merger->mergeStagedPDFs(taskID, found->documents, QDateTime::currentDateTimeUtc(), shanghaiCalendar());
        result = co_await whileAlive(std::move(merging));
    } catch (const std::exception &error) {
        // The exception becomes text here rather than leaving the coroutine, so the slot is
        // released below after a failure too.
        failure = localizedDescription(error);
    }
    m_stagedPDFMergeStates.insert(taskID, result ? StagedPDFMergeState::succeeded(*result)
                                                 : StagedPDFMergeState::failed(failure));
    publish();
    clearActiveTaskID(ActiveTaskFlag::download, taskID);
}
