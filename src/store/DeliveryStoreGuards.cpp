/*
 * Answers what the store may do with a delivery task at this moment. The task list is filtered
 * into subsets, per-task states are looked up by id, and both are combined with store-wide flags
 * to decide whether a download, an archive or local data work may start. Archiving also needs the
 * task to resolve to one case directory, and how that is done depends on the match basis the task
 * recorded. The guards only read members, while cancelProcessing() and clearActiveTaskID() change
 * them and publish.
 */
#include "DeliveryStore.h"

#include "matching/CaseMatchEvaluation.h"
#include "platform/core/TextRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Keeps the order of the input and returns copies, so changing a returned task does not change the
// one in m_tasks.
QList<DeliveryTask> filtered(const QList<DeliveryTask> &tasks, const std::function<bool(const DeliveryTask &)> &keep)
{
    QList<DeliveryTask> result;
    for (const DeliveryTask &task : tasks) {
        if (keep(task))
            result.append(task);
    }
    return result;
}

// A retryable failure gives false here, so it does not stand in the way of another attempt.
bool isFailedWithoutRetry(const CourtDownloadState &state)
{
    return state.kind == CourtDownloadState::Kind::failed && !state.retryable;
}

bool isFailedWithoutRetry(const CaseArchiveState &state)
{
    return state.kind == CaseArchiveState::Kind::failed && !state.retryable;
}

// An id without an entry reads as idle, and value() adds nothing to the hash, so callers need no
// separate test for unknown tasks.
template<typename State>
State lookup(const QHash<QUuid, State> &states, const QUuid &taskID)
{
    return states.value(taskID, State::idle());
}

} // namespace

bool DeliveryStore::isActiveTask(const DeliveryTask &task)
{
    return task.status != DeliveryTaskStatus::ignored;
}

bool DeliveryStore::isPendingReviewTask(const DeliveryTask &task)
{
    return task.status == DeliveryTaskStatus::pendingReview;
}

// Overlaps with isCompletedTask(): a completed task whose archive audit is still open appears both
// here and in completedTasks().
bool DeliveryStore::isPendingArchiveTask(const DeliveryTask &task)
{
    return task.status == DeliveryTaskStatus::downloaded
           || (task.status == DeliveryTaskStatus::completed && task.archiveAuditComplete == false);
}

bool DeliveryStore::isCompletedTask(const DeliveryTask &task)
{
    return task.status == DeliveryTaskStatus::completed;
}

QList<DeliveryTask> DeliveryStore::activeTasks() const
{
    return filtered(m_tasks, isActiveTask);
}

QList<DeliveryTask> DeliveryStore::pendingReviewTasks() const
{
    return filtered(m_tasks, isPendingReviewTask);
}

QList<DeliveryTask> DeliveryStore::pendingArchiveTasks() const
{
    return filtered(m_tasks, isPendingArchiveTask);
}

QList<DeliveryTask> DeliveryStore::completedTasks() const
{
    return filtered(m_tasks, isCompletedTask);
}

QList<DeliveryTask> DeliveryStore::preliminarilyIgnoredTasks() const
{
    return filtered(m_tasks, [](const DeliveryTask &task) { return task.isPreliminarilyIgnored(); });
}

QList<DeliveryTask> DeliveryStore::finallyIgnoredTasks() const
{
    return filtered(m_tasks, [](const DeliveryTask &task) { return task.isFinallyIgnored(); });
}

// Narrower than the pending list it starts from: canArchive() demands the downloaded status, so
// completed tasks that only wait for their audit drop out.
QList<DeliveryTask> DeliveryStore::archivableTasks() const
{
    return filtered(pendingArchiveTasks(), [this](const DeliveryTask &task) { return canArchive(task); });
}

CourtDownloadState DeliveryStore::downloadState(const QUuid &taskID) const
{
    return lookup(m_downloadStates, taskID);
}

StagedPDFMergeState DeliveryStore::mergeState(const QUuid &taskID) const
{
    return lookup(m_stagedPDFMergeStates, taskID);
}

CaseArchiveState DeliveryStore::archiveState(const QUuid &taskID) const
{
    return lookup(m_archiveStates, taskID);
}

CaseArchiveState DeliveryStore::rearchiveState(const QUuid &taskID) const
{
    return lookup(m_rearchiveStates, taskID);
}

// Both the task and the whole store must be free. A ready task with a document source is still
// refused while another task's id is held in m_activeDownloadTaskID or m_activeArchiveTaskID, so
// downloads and archives do not overlap.
bool DeliveryStore::canDownload(const DeliveryTask &task) const
{
    const CourtDownloadState state = downloadState(task.id);
    return !isFailedWithoutRetry(state)
           && (task.status == DeliveryTaskStatus::pendingReview || task.status == DeliveryTaskStatus::readyToDownload)
           && task.hasDocumentSource() && !task.manualReviewLocked && state.kind != CourtDownloadState::Kind::working
           && !m_activeDownloadTaskID && !m_activeArchiveTaskID
           && m_caseDirectoryConnectionState.kind != ServiceConnectionState::Kind::checking
           && !m_isScanningArchivedSummons && !m_isRescanningIgnoredMessageDocuments;
}

// The refusals that need only the task and its state come first; resolving the case directory,
// which may run a match over the candidates, is left until they have passed.
bool DeliveryStore::canArchive(const DeliveryTask &task) const
{
    const CaseArchiveState state = archiveState(task.id);
    if (isFailedWithoutRetry(state))
        return false;
    // These two fields are read from the task, not from m_archiveStates, so a recorded safety
    // failure holds even when no state entry exists for the task.
    if (task.archiveFailureCategory == CaseArchiveFailureCategory::sourceSafety
        || task.archiveFailureCategory == CaseArchiveFailureCategory::targetSafety)
        return false;
    // Only a recorded false stops here; an unset value means no such verdict and passes, as does
    // true.
    if (task.archiveFailureRetryable == false)
        return false;
    if (task.status != DeliveryTaskStatus::downloaded || task.manualReviewLocked)
        return false;
    // Without this test an empty list would pass the loop below, which finds nothing to object to.
    if (task.documents.isEmpty())
        return false;
    // One document without a staged path or a hash holds back the whole task, so a task is not
    // archived in part.
    for (const DeliveryDocument &document : task.documents) {
        if (!document.localPath || !document.sha256)
            return false;
    }
    return canArchiveAutomatically(task) && resolvedCaseCandidate(task).has_value()
           && state.kind != CaseArchiveState::Kind::working && !m_activeArchiveTaskID && !m_activeDownloadTaskID
           && !m_isProcessingDeliveries && m_syncState.kind != DeliverySyncState::Kind::syncing
           && m_caseDirectoryConnectionState.kind != ServiceConnectionState::Kind::checking
           && !m_isScanningArchivedSummons && !m_isRescanningIgnoredMessageDocuments;
}

// Not the exact opposite of canManageLocalData(): scanning archived summons, rescanning ignored
// messages, switching the messages database and managing local data do not count as busy here.
bool DeliveryStore::isBusyWithTasks() const
{
    return m_activeArchiveTaskID || m_activeDownloadTaskID || m_isProcessingDeliveries
           || m_syncState.kind == DeliverySyncState::Kind::syncing
           || m_caseDirectoryConnectionState.kind == ServiceConnectionState::Kind::checking
           || m_isPreparingLocalServices;
}

// Includes m_isManagingLocalData, which the maintenance coroutines set right after this check, so
// a second one is refused while the first is suspended.
bool DeliveryStore::canManageLocalData() const
{
    return !m_activeArchiveTaskID && !m_activeDownloadTaskID && !m_isProcessingDeliveries
           && m_syncState.kind != DeliverySyncState::Kind::syncing
           && m_caseDirectoryConnectionState.kind != ServiceConnectionState::Kind::checking
           && !m_isManagingLocalData && !m_isScanningArchivedSummons && !m_isRescanningIgnoredMessageDocuments
           && !m_isPreparingLocalServices && !m_isSwitchingMessagesDatabase;
}

// A directory chosen by hand for the task carries its own path and needs neither the access
// setting nor a case root; every other basis needs both.
bool DeliveryStore::canArchiveAutomatically(const DeliveryTask &task) const
{
    if (task.matchBasis == CaseMatchBasis::manualArchiveDirectory)
        return task.matchedCasePath.has_value();
    return m_settings.caseDirectoryAccessEnabled && m_caseRootURL.has_value();
}

// A recorded path alone is not enough. A manual selection must still be among the candidates, and
// an automatic match is evaluated again and must give the same path: if the task holds /cases/A
// and the only match is now /cases/B, the result is empty.
std::optional<CaseCandidate> DeliveryStore::resolvedCaseCandidate(const DeliveryTask &task) const
{
    if (!task.matchedCasePath)
        return std::nullopt;
    const QString &matchedPath = *task.matchedCasePath;
    if (task.matchBasis == CaseMatchBasis::manualSelection) {
        for (const CaseCandidate &candidate : m_caseCandidates) {
            if (TextRules::equalCanonically(candidate.path, matchedPath))
                return candidate;
        }
        return std::nullopt;
    }
    if (task.matchBasis == CaseMatchBasis::manualArchiveDirectory) {
        // Cleaning drops a trailing slash, which would leave fileName() empty: "/cases/A/" becomes
        // "/cases/A" and the folder name "A". The id is new on each call, so candidates from two
        // calls cannot be compared by it.
        const QString path = QDir::cleanPath(matchedPath);
        return CaseCandidate{.id = QUuid::createUuid(), .folderName = QFileInfo(path).fileName(), .path = path};
    }
    const CaseMatchEvaluation evaluation =
        CaseMatchEvaluation::evaluate(task.caseNumber, task.partyNames.value_or(QStringList()), m_caseCandidates);
    if (evaluation.result.kind == CaseMatchResult::Kind::unique
        && TextRules::equalCanonically(evaluation.result.candidate.path, matchedPath))
        return evaluation.result.candidate;
    return std::nullopt;
}

bool DeliveryStore::hasAuthorizedUniqueArchiveDirectory(const DeliveryTask &task) const
{
    return resolvedCaseCandidate(task).has_value();
}

// An id that is no longer in the list gives false rather than an error.
bool DeliveryStore::isTaskCompleted(const QUuid &taskID) const
{
    const qsizetype index = indexOfTask(taskID);
    return index >= 0 && m_tasks.at(index).status == DeliveryTaskStatus::completed;
}

// Only asks for a stop. m_isProcessingDeliveries stays set here, so the guards go on refusing new
// work until the processing itself has ended.
void DeliveryStore::cancelProcessing()
{
    if (!m_isProcessingDeliveries)
        return;
    if (m_batchProgress) {
        m_batchProgress->cancellationRequested = true;
        publish();
    }
    if (m_processingStop)
        m_processingStop->request_stop();
}

void DeliveryStore::clearActiveTaskID(ActiveTaskFlag flag, const QUuid &taskID)
{
    std::optional<QUuid> &held = flag == ActiveTaskFlag::download ? m_activeDownloadTaskID : m_activeArchiveTaskID;
    // Only the task that holds the slot may free it, so a late finisher cannot release a slot
    // another task has taken since. An empty slot also differs from the id and returns without
    // publishing.
    if (held != taskID)
        return;
    held.reset();
    publish();
}

// Tells whether path lies strictly inside root. With root /cases, "/cases/A" passes, while
// "/casesOld/A" fails because of the added slash, and /cases itself is not inside.
bool DeliveryStore::isURL(const QString &path, const QString &root)
{
    // A missing item cannot be resolved; its nearest existing ancestor is, and the rest is appended.
    const auto resolved = [](const QString &input) {
        QString existing = QDir::cleanPath(QFileInfo(input).absoluteFilePath());
        QStringList rest;
        // For /cases/A/new/x.pdf where only /cases/A exists, rest becomes "new", "x.pdf";
        // prepending keeps the order. The test for "/" ends the walk, since the parent of "/" is
        // "/" again.
        while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
            rest.prepend(QFileInfo(existing).fileName());
            existing = QFileInfo(existing).path();
        }
        QString canonical = QFileInfo(existing).canonicalFilePath();
        // canonicalFilePath() is empty for an item that does not exist, for instance one removed
        // since the loop looked; the cleaned path then stands in.
        if (canonical.isEmpty())
            canonical = existing;
        for (const QString &component : rest)
            canonical = QDir::cleanPath(canonical + QLatin1Char('/') + component);
        // An accented letter can be stored as one code point or as a letter plus a combining mark;
        // one form on both sides lets the prefix test match.
        return canonical.normalized(QString::NormalizationForm_C);
    };
    // The root's path followed by "/": nothing is inside the file-system root "/", whose prefix is "//".
    return resolved(path).startsWith(resolved(root) + QLatin1Char('/'));
}
