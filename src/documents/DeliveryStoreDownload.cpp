#include "store/DeliveryStore.h"

#include "documents/CancellationError.h"
#include "documents/CourtDocumentDownloadServicing.h"
#include "documents/CourtMessagePDFRendering.h"
#include "documents/SecurePDFStager.h"
#include "model/CourtDownloadError.h"
#include "platform/core/TextRules.h"
#include "store/ErrorDescription.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString busyArchiveRefusal = QStringLiteral("正在归档或重新索引案件目录，本次下载尚未开始。");
const QString busyLocalDataRefusal = QStringLiteral("正在清理本地数据或扫描已归档传票，本次下载尚未开始。");
const QString defaultReviewReason = QStringLiteral("文书已安全暂存；请核对文书后选择本案归档目录。");

// A staged document as the task records it, with whether that file was already staged before.
struct RecordedDocument {
    DeliveryDocument document {};
    bool wasDuplicate = false;
};

// The service reports duplicates by name, in document order. Within one task folder a name is one file,
// and once a name has been staged every later staging of it is a duplicate, so of k documents under a
// name of which d are duplicates, the last d are. Each file is recorded once, with its first outcome.
QList<RecordedDocument> recordedDocuments(const CourtDocumentDownloadResult &result)
{
    QHash<QString, int> remainingNew;
    for (const DeliveryDocument &document : result.documents)
        ++remainingNew[document.name];
    for (const QString &name : result.duplicateNames) {
        if (remainingNew.contains(name))
            --remainingNew[name];
    }

    QList<RecordedDocument> recorded;
    QSet<QString> seenPaths;
    for (const DeliveryDocument &document : result.documents) {
        int &newLeft = remainingNew[document.name];
        const bool wasDuplicate = newLeft <= 0;
        if (!wasDuplicate)
            --newLeft;
        const QString path = document.localPath ? QDir::cleanPath(*document.localPath) : QString();
        if (!path.isEmpty() && seenPaths.contains(path))
            continue;
        seenPaths.insert(path);
        recorded.append({document, wasDuplicate});
    }
    return recorded;
}

bool isRetryable(const std::exception &error)
{
    const auto *courtError = dynamic_cast<const CourtDownloadError *>(&error);
    if (!courtError)
        return true;
    switch (courtError->errorCase()) {
    case CourtDownloadError::Case::httpStatus:
    case CourtDownloadError::Case::network:
    case CourtDownloadError::Case::invalidManifest:
    case CourtDownloadError::Case::emptyManifest:
    case CourtDownloadError::Case::incompleteManifest:
    case CourtDownloadError::Case::anotherDownloadRunning:
    case CourtDownloadError::Case::cancelled:
        return true;
    case CourtDownloadError::Case::storage:
    case CourtDownloadError::Case::invalidSourceURL:
    case CourtDownloadError::Case::untrustedSourceURL:
    case CourtDownloadError::Case::untrustedDocumentURL:
    case CourtDownloadError::Case::unsafeFilename:
    case CourtDownloadError::Case::responseTooLarge:
    case CourtDownloadError::Case::batchTooLarge:
    case CourtDownloadError::Case::invalidPDF:
    case CourtDownloadError::Case::unsafeStorageTarget:
    case CourtDownloadError::Case::taskNotFound:
    case CourtDownloadError::Case::taskNotReady:
    case CourtDownloadError::Case::taskLockedForReview:
    case CourtDownloadError::Case::alreadyRunning:
        return false;
    }
    Q_UNREACHABLE();
}

QString noteFor(bool bodyOnly, bool archivesAutomatically, qsizetype documentCount)
{
    if (bodyOnly) {
        return archivesAutomatically
                   ? QStringLiteral("已将完整 12368 短信正文生成 PDF，正在自动归档到唯一匹配案件目录。")
                   : QStringLiteral("已将完整 12368 短信正文生成 PDF 至安全暂存区；尚未形成可归档的唯一案件目录，"
                                    "请核对后选择本案目录。");
    }
    const QString count = QStringLiteral("已下载 ") + QString::number(documentCount) + QStringLiteral(" 份 PDF");
    return archivesAutomatically
               ? count + QStringLiteral("，正在自动归档到唯一匹配案件目录。")
               : count + QStringLiteral(" 至安全暂存区；尚未形成可归档的唯一案件目录，请核对文书后选择本案目录。");
}

// Present and not blank after trimming: the same test the task uses for its document source.
bool isPresent(const std::optional<QString> &text)
{
    return text && !TextRules::isBlank(*text);
}

} // namespace

QCoro::Task<> DeliveryStore::download(QUuid taskID)
{
    // Inside a processing run the download stops with the run.
    const std::stop_token stopToken = m_processingStop ? m_processingStop->get_token() : std::stop_token();
    return download(taskID, stopToken);
}

QCoro::Task<> DeliveryStore::download(QUuid taskID, std::stop_token stopToken)
{
    const auto refuse = [this, taskID](const QString &detail, bool retryable) {
        m_downloadStates.insert(taskID, CourtDownloadState::failed(detail, retryable));
        publish();
    };
    const auto refuseWith = [&refuse](CourtDownloadError::Case errorCase) {
        const CourtDownloadError error(errorCase);
        refuse(error.message(), isRetryable(error));
    };

    if (m_activeArchiveTaskID || m_caseDirectoryConnectionState.kind == ServiceConnectionState::Kind::checking) {
        refuse(busyArchiveRefusal, true);
        co_return;
    }
    // A save of the list as it stood before would undo a clean-up, or land on a task now gone.
    if (isRewritingLocalTasks() || m_isRescanningIgnoredMessageDocuments) {
        refuse(busyLocalDataRefusal, true);
        co_return;
    }
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found) {
        refuseWith(CourtDownloadError::Case::taskNotFound);
        co_return;
    }
    if (m_activeDownloadTaskID == taskID || downloadState(taskID).kind == CourtDownloadState::Kind::working)
        co_return;
    if (m_activeDownloadTaskID) {
        refuseWith(CourtDownloadError::Case::anotherDownloadRunning);
        co_return;
    }
    if (found->manualReviewLocked) {
        refuseWith(CourtDownloadError::Case::taskLockedForReview);
        co_return;
    }
    if ((found->status != DeliveryTaskStatus::pendingReview && found->status != DeliveryTaskStatus::readyToDownload)
        || !found->hasDocumentSource()) {
        refuseWith(CourtDownloadError::Case::taskNotReady);
        co_return;
    }

    const DeliveryTask start = *found;
    m_stagedPDFMergeStates.insert(taskID, StagedPDFMergeState::idle());
    m_activeDownloadTaskID = taskID;
    m_downloadStates.insert(taskID, CourtDownloadState::working());
    publish();

    AuditEvent planned = makeTaskAuditEvent(AuditEventKind::downloadPlanned, AuditOutcome::succeeded, start);
    planned.matchBasis = start.matchBasis;
    co_await whileAlive(appendAudit(planned));

    // A blank link counts as none, as for the task's document source: a body-only notice is rendered.
    const bool bodyOnly = !isPresent(start.originalURL);
    std::optional<CourtDocumentDownloadResult> result;
    std::optional<QString> failure;
    bool failureRetryable = true;
    bool wasCancelled = false;
    try {
        if (!bodyOnly) {
            QCoro::Task<CourtDocumentDownloadResult> downloading =
                m_services.documentDownloader->downloadDocuments(*start.originalURL, taskID, stopToken);
            result = co_await whileAlive(std::move(downloading));
        } else if (isPresent(start.messageBody) && isPresent(start.messageDocumentTitle)) {
            QCoro::Task<CourtDocumentDownloadResult> rendering = m_services.messagePDFRenderer->render(
                taskID, start.messageID, start.receivedAt, start.sender, start.courtName, start.caseNumber,
                *start.messageDocumentTitle, *start.messageBody, start.source.value_or(DeliveryTaskSource::messages));
            result = co_await whileAlive(std::move(rendering));
        } else {
            throw CourtDownloadError(CourtDownloadError::Case::taskNotReady);
        }
        if (result->documents.isEmpty())
            throw CourtDownloadError(CourtDownloadError::Case::emptyManifest);
    } catch (const CancellationError &) {
        wasCancelled = true;
        failure = CourtDownloadError(CourtDownloadError::Case::cancelled).message();
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
        failureRetryable = isRetryable(error);
    }

    QList<RecordedDocument> recorded;
    bool archivesAutomatically = false;
    if (!failure) {
        recorded = recordedDocuments(*result);
        QList<DeliveryDocument> documents;
        for (const RecordedDocument &entry : std::as_const(recorded))
            documents.append(entry.document);

        // The task as it stands now, with this download's change: other work may have changed it meanwhile.
        const std::optional<DeliveryTask> current = task(taskID);
        if (!current) {
            failure = CourtDownloadError(CourtDownloadError::Case::taskNotFound).message();
            failureRetryable = false;
        } else {
            DeliveryTask downloaded = *current;
            downloaded.documents = documents;
            downloaded.status = DeliveryTaskStatus::downloaded;
            archivesAutomatically =
                canArchiveAutomatically(downloaded) && hasAuthorizedUniqueArchiveDirectory(downloaded);
            // Filing waits because the index no longer confirms the folder the task was matched to (a second
            // folder claims its case number, the folder went): its match says what the index says now.
            const bool followsIndex =
                !archivesAutomatically && canArchiveAutomatically(downloaded) && downloaded.matchedCasePath;
            const QList<CaseCandidate> candidates = followsIndex ? m_caseCandidates : QList<CaseCandidate>();
            const QString note = noteFor(bodyOnly, archivesAutomatically, documents.size());
            const TaskListChange recording = [=](QList<DeliveryTask> &tasks) {
                for (DeliveryTask &task : tasks) {
                    if (task.id != taskID)
                        continue;
                    task.documents = documents;
                    // These documents are still to be read: a mark that earlier ones held no summons does not
                    // speak for them.
                    if (task.summons && task.summons->isEmpty())
                        task.summons.reset();
                    if (bodyOnly)
                        task.messageBody.reset(); // the generated PDF now carries the text
                    task.status = DeliveryTaskStatus::downloaded;
                    task.downloadFailureDetail.reset();
                    task.downloadFailureRetryable.reset();
                    if (followsIndex)
                        rematchDownloadedTask(task, candidates);
                    if (archivesAutomatically)
                        task.reviewReason.reset();
                    else if (followsIndex && !task.matchedCasePath)
                        task.reviewReason = caseMatchReviewReason(task, candidates);
                    else if (!task.reviewReason)
                        task.reviewReason = defaultReviewReason;
                    task.auditNote = note;
                }
            };
            QCoro::Task<std::optional<QString>> commit = commitTasksAfterSave(recording);
            failure = co_await whileAlive(std::move(commit));
        }
    }

    if (failure) {
        const bool retryable = wasCancelled || failureRetryable;
        m_downloadStates.insert(taskID, CourtDownloadState::failed(*failure, retryable));
        publish();
        co_await whileAlive(appendAudit(makeTaskAuditEvent(AuditEventKind::documentDownloadFailed,
                                                wasCancelled ? AuditOutcome::stopped : AuditOutcome::failed, start)));
        // The task keeps a final failure, so that a restart does not offer again what failed for good; a
        // cancelled download keeps none and comes back as cut short. A save that fails here changes
        // nothing more: the state above already says what happened.
        const std::optional<QString> finalDetail = wasCancelled ? std::nullopt : failure;
        const std::optional<bool> finalRetryable = finalDetail ? std::optional(retryable) : std::nullopt;
        const std::optional<DeliveryTask> current = task(taskID);
        if (current && (current->downloadFailureDetail != finalDetail
                        || current->downloadFailureRetryable != finalRetryable)) {
            QCoro::Task<std::optional<QString>> noting =
                commitTasksAfterSave(changingTask(taskID, [=](DeliveryTask &task) {
                    task.downloadFailureDetail = finalDetail;
                    task.downloadFailureRetryable = finalRetryable;
                }));
            co_await whileAlive(std::move(noting));
        }
        clearActiveTaskID(ActiveTaskFlag::download, taskID);
        co_return;
    }

    int duplicateCount = 0;
    for (const RecordedDocument &entry : std::as_const(recorded)) {
        const AuditEventKind kind = entry.wasDuplicate ? AuditEventKind::documentDeduplicated
                                    : bodyOnly         ? AuditEventKind::messagePDFGenerated
                                                       : AuditEventKind::documentDownloaded;
        if (entry.wasDuplicate)
            ++duplicateCount;
        AuditEvent event = makeTaskAuditEvent(kind, AuditOutcome::succeeded, start);
        event.documentName = entry.document.name;
        co_await whileAlive(appendAudit(event));
    }

    m_downloadStates.insert(taskID, CourtDownloadState::succeeded(CourtDownloadSummary{
                                        .documentCount = int(recorded.size()),
                                        .duplicateCount = duplicateCount,
                                        .totalBytes = result->totalBytes,
                                        .completedAt = QDateTime::currentDateTimeUtc(),
                                    }));
    publish();

    QCoro::Task<QList<CourtSummonsInformation>> recognition = recognizeSummons(taskID);
    co_await whileAlive(std::move(recognition));
    // The archive refuses while a download holds the marker, so it is released first. A stop noticed
    // after the documents were recorded skips only the archive.
    clearActiveTaskID(ActiveTaskFlag::download, taskID);
    if (!archivesAutomatically || stopToken.stop_requested())
        co_return;
    co_await whileAlive(archiveTask(taskID, true));
    clearActiveTaskID(ActiveTaskFlag::download, taskID);
}

std::optional<QString> DeliveryStore::stagingFolderURL(const DeliveryTask &task)
{
    if (task.status != DeliveryTaskStatus::downloaded || task.documents.isEmpty())
        return std::nullopt;
    const QString root = QDir::cleanPath(SecurePDFStager::defaultRootPath());
    const QString folder =
        QDir::cleanPath(root + QLatin1Char('/') + task.id.toString(QUuid::WithoutBraces).toLower());
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists() || !folderInfo.isDir() || folderInfo.isSymLink() || !isURL(folder, root))
        return std::nullopt;
    for (const DeliveryDocument &document : task.documents) {
        if (!document.localPath)
            return std::nullopt;
        const QFileInfo file(QDir::cleanPath(*document.localPath));
        if (!file.isAbsolute() || file.path() != folder || file.isSymLink() || !file.exists())
            return std::nullopt;
    }
    return folder;
}
