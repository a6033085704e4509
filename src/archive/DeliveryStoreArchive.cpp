/*
 * Copies the staged PDFs of one delivery task into its case folder and saves the task as
 * completed, or records why that did not happen. archiveTask passes its guards, has the folder
 * authorised on a pool thread, lets the archiver copy, and hands the outcome to keepArchiveRun,
 * which either saves the changed task or rolls the new files back. Audit events are saved inside
 * the task first and written out afterwards by backfillPendingArchiveAudit. m_activeArchiveTaskID
 * marks the one running archive, and each way out after it is set has to clear it.
 */
#include "store/DeliveryStore.h"

#include "archive/ArchiveDirectoryAccessServicing.h"
#include "archive/ArchivePaths.h"
#include "archive/CaseDocumentArchiving.h"
#include "archive/DeliveryStoreArchiveSupport.h"
#include "platform/bookmark/Bookmark.h"
#include "platform/core/ConcurrentRun.h"

#include <algorithm>

using namespace DeliveryStoreArchiveSupport;

namespace {

const QString busyRefusal = QStringLiteral("正在处理或下载其他送达任务；完成后可重新归档。");

// One incomplete document refuses the whole task: with three documents of which one lacks a
// digest, nothing is archived. The empty list needs its own test, because all_of is true for no
// elements.
bool hasCompleteStagedDocuments(const DeliveryTask &task)
{
    if (task.status != DeliveryTaskStatus::downloaded || task.manualReviewLocked || task.documents.isEmpty())
        return false;
    return std::all_of(task.documents.cbegin(), task.documents.cend(), [](const DeliveryDocument &document) {
        return document.localPath.has_value() && document.sha256.has_value();
    });
}

AuditEvent archiveEvent(AuditEventKind kind, AuditOutcome outcome, const DeliveryTask &task)
{
    AuditEvent event = DeliveryStore::makeTaskAuditEvent(kind, outcome, task);
    // Events are built here only after resolvedCaseCandidate has returned a candidate, so the
    // match count is fixed at 1.
    event.matchCount = 1;
    return event;
}

// The suffix at the end works as a marker: backfillPendingArchiveAudit removes exactly that text
// from the note once the events are written, so both places must take it from
// pendingAuditNoteSuffix.
QString completionNote(const CaseArchiveRunResult &result, bool ownFolder)
{
    return QStringLiteral("已归档 %1 份 PDF 到%2；重复 %3 份，冲突保留 %4 份。未推断或改变案件审理、执行状态。")
               .arg(result.filedDocuments.size())
               .arg(ownFolder ? QStringLiteral("本案独立目录") : QStringLiteral("唯一匹配案件目录"))
               .arg(result.duplicateFilenames.size())
               .arg(result.conflictFilenames.size())
           + removedLeftoversSentence(result) + pendingAuditNoteSuffix();
}

} // namespace

// archiveTask and canRetryArchiveAudit both ask this before they start, so neither begins while
// one of these two operations is running.
bool DeliveryStore::isRewritingLocalTasks() const
{
    return m_isManagingLocalData || m_isScanningArchivedSummons;
}

// The guards run from the cheapest refusal to the checks of the task's own data, and none of them
// leaves an active id behind. The id is taken by value because the coroutine goes on using it
// after it has suspended and the caller's variable may be gone.
QCoro::Task<> DeliveryStore::archiveTask(QUuid taskID, bool automatic)
{
    // A refusal only changes the shown state; it records no failure on the task, unlike the
    // recordArchiveFailure paths further down.
    const auto refuse = [this, taskID](const QString &message, bool retryable) {
        m_archiveStates.insert(taskID, CaseArchiveState::failed(message, retryable));
        publish();
    };

    const std::optional<DeliveryTask> found = task(taskID);
    if (!found) {
        refuse(QStringLiteral("未找到对应的送达任务。"), false);
        co_return;
    }
    // Only the processing flag is waived for an automatic call: refreshPendingArchives raises that
    // flag itself and would otherwise have its own calls refused here. A download, a sync or a
    // local rewrite stops both kinds of call.
    if (m_activeDownloadTaskID || (m_isProcessingDeliveries && !automatic)
        || m_syncState.kind == DeliverySyncState::Kind::syncing || isRewritingLocalTasks()) {
        refuse(busyRefusal, true);
        co_return;
    }
    if (m_caseDirectoryConnectionState.kind == ServiceConnectionState::Kind::checking) {
        refuse(QStringLiteral("案件目录正在重新建立索引；完成后可重新归档。"), true);
        co_return;
    }
    // This has to come before the next test. A repeated call for the running task would otherwise
    // be refused there, and its working state would be overwritten with a failure.
    if (m_activeArchiveTaskID == taskID || archiveState(taskID).kind == CaseArchiveState::Kind::working)
        co_return;
    if (m_activeArchiveTaskID) {
        refuse(QStringLiteral("正在归档另一项法院送达，本任务尚未开始。可稍后重试。"), true);
        co_return;
    }

    // A copy, because the task list may change during the waits below. The run works from this
    // snapshot and looks the task up again before it completes anything.
    const DeliveryTask start = *found;
    if (!hasCompleteStagedDocuments(start)) {
        co_await whileAlive(recordArchiveFailure(taskID, QStringLiteral("该任务没有完整、已校验的暂存 PDF，不能归档。"),
                                      CaseArchiveFailureCategory::sourceSafety,
                                      QStringLiteral("已下载任务缺少完整暂存路径或 SHA-256；自动归档已停止。")));
        co_return;
    }
    // A folder chosen by hand for this case may lie outside the case root, so such a task skips
    // the root checks and relies on its own bookmark instead.
    const bool ownFolder = start.matchBasis == CaseMatchBasis::manualArchiveDirectory;
    const auto caseRootReady = [this] { return m_settings.caseDirectoryAccessEnabled && m_caseRootURL.has_value(); };
    const QString unauthorisedRoot = QStringLiteral("案件根目录尚未授权，请先选择并授权后再归档。");
    const QString unauthorisedRootNote = QStringLiteral("案件根目录尚未授权；暂存文书未移动。");
    if (!ownFolder && !caseRootReady()) {
        co_await whileAlive(recordArchiveFailure(taskID, unauthorisedRoot, CaseArchiveFailureCategory::transient,
                                      unauthorisedRootNote));
        co_return;
    }
    const std::optional<CaseCandidate> candidate = resolvedCaseCandidate(start);
    if (!candidate) {
        if (ownFolder)
            co_await whileAlive(recordArchiveFailure(taskID, QStringLiteral("本案独立归档目录未能确认，已停止归档。"),
                                          CaseArchiveFailureCategory::transient,
                                          QStringLiteral("本案独立归档目录未能确认；暂存文书未移动。")));
        else
            co_await whileAlive(recordArchiveFailure(taskID,
                                          QStringLiteral("当前案件索引未形成与任务一致的唯一匹配，已停止归档。"),
                                          CaseArchiveFailureCategory::transient,
                                          QStringLiteral("当前案件索引未形成唯一匹配；暂存文书未移动。")));
        co_return;
    }

    // The same standardised string goes to the containment check, the archiver, the directory
    // record and matchedCasePath, so they all name the folder alike.
    const QString target = ArchivePaths::standardized(candidate->path);
    // Doubles as the switch inside the pool-thread lambda: a value means a containment check
    // against the root, none means resolving the bookmark. For a task without its own folder it is
    // set, since caseRootReady was tested above and nothing has suspended since.
    const std::optional<QString> caseRoot = ownFolder ? std::nullopt : m_caseRootURL;
    const std::optional<QByteArray> bookmarkData = start.archiveDirectoryBookmarkData;
    const std::shared_ptr<ArchiveDirectoryAccessServicing> access = sharedFolderAccess(m_services.archiveDirectoryAccess);

    // Claimed before the first suspension of a run that got this far. A second archiveTask
    // entering while this one waits finds the id set and turns back.
    m_activeArchiveTaskID = taskID;
    m_archiveStates.insert(taskID, CaseArchiveState::working());
    publish();
    // The folder is looked at on a pool thread: a drive or share that stopped answering must not hold the window.
    QCoro::Task<std::optional<QString>> authorizing =
        runConcurrently([target, caseRoot, bookmarkData, access]() -> std::optional<QString> {
            // What comes back is the path to open access on, not the target: with root /cases and
            // target /cases/A it is /cases, and with target /other/A it is nothing, which ends the
            // run below.
            if (caseRoot)
                return isURL(target, *caseRoot) ? caseRoot : std::nullopt;
            try {
                return access->resolveAuthorizedURL(target, bookmarkData);
            } catch (const std::exception &) {
                return std::nullopt; // the user is told to choose the folder again; the cause adds nothing
            }
        });
    const std::optional<QString> authorizedPath = co_await whileAlive(std::move(authorizing));
    if (!authorizedPath) {
        // Access has not been started yet, so only the active id has to be released here and
        // finishArchiveOperation is not needed.
        clearActiveTaskID(ActiveTaskFlag::archive, taskID);
        if (ownFolder)
            co_await whileAlive(recordArchiveFailure(
                taskID, QStringLiteral("本案独立归档目录授权已失效，请重新选择本案目录后再归档。"),
                CaseArchiveFailureCategory::transient, QStringLiteral("本案独立归档目录授权已失效；暂存文书未移动。")));
        else
            co_await whileAlive(recordArchiveFailure(taskID, QStringLiteral("匹配目录不在当前授权的案件根目录内，已停止归档。"),
                                          CaseArchiveFailureCategory::targetSafety,
                                          QStringLiteral("匹配目录越出当前授权根目录；自动归档已停止。")));
        co_return;
    }
    const QString accessPath = *authorizedPath;
    // A filed task is not looked at again: its summons is read and its hearing written first.
    co_await whileAlive(finishSummonsSteps(taskID));
    // Access that cannot be started does not stop the run: the archiver's own checks decide.
    QCoro::Task<bool> accessing = runConcurrently([accessPath] { return Bookmark::startAccessing(accessPath); });
    // Remembered so that finishArchiveOperation stops access only when a start succeeded, which
    // keeps the two calls balanced.
    const bool didStartAccessing = co_await whileAlive(std::move(accessing));

    // This event is appended now and also heads the pending list saved with the task. The backfill
    // then meets the same event id again and does not write it twice.
    AuditEvent planned = archiveEvent(AuditEventKind::archivePlanned, AuditOutcome::succeeded, start);
    planned.matchBasis = start.matchBasis;
    planned.archiveOperation = CaseArchiveOperation::initialArchive;
    co_await whileAlive(appendAudit(planned));

    std::optional<CaseArchiveRunResult> result;
    std::optional<ArchiveFailure> failure;
    // The exception is turned into a value because C++ allows no co_await inside a handler, and
    // recording the failure has to wait. When the archiver throws, result stays empty, so there is
    // no list of created files and keepArchiveRun is passed over.
    try {
        QCoro::Task<CaseArchiveRunResult> archiving = m_services.caseDocumentArchiver->archive(
            taskID, start.documents, accessPath, target, start.receivedAt, shanghaiCalendar());
        result = co_await whileAlive(std::move(archiving));
    } catch (const std::exception &error) {
        failure = failureOf(error);
    }

    if (result) {
        // Completion: nothing suspends from here up to the save.
        const std::optional<DeliveryTask> current = task(taskID);
        // The copy ran across suspensions, so the task may have been removed or changed meanwhile.
        // Setting failure here makes keepArchiveRun skip the bookmark and the save and go straight
        // to rolling back the new files.
        if (!current || current->status != DeliveryTaskStatus::downloaded)
            failure = ArchiveFailure{.message = QStringLiteral("文件写入时发生未知错误：归档期间该任务已变化。"),
                                     .category = CaseArchiveFailureCategory::unknown};

        const QList<DeliveryDocument> staged = start.documents;
        const CaseArchiveRunResult run = *result;
        // Wrapped in a function because the bookmark is known only after keepArchiveRun has
        // authorised the folder. Everything is captured by value, as the call comes after a
        // suspension, and the record's id and filing time are made only when a save really
        // follows.
        const std::function<TaskListChange(std::optional<QByteArray>)> completing =
            [=](const std::optional<QByteArray> &bookmark) {
                const QList<DeliveryDocument> filed = run.filedDocuments;
                const CaseArchiveDirectoryRecord record{.id = QUuid::createUuid(),
                                                        .directoryPath = target,
                                                        .documents = filed,
                                                        .filedAt = wholeSecondNow(),
                                                        .operation = CaseArchiveOperation::initialArchive};
                // The plan comes first, then one event per filed document, so three documents give
                // four pending events. summaryOf later counts only the document events.
                QList<AuditEvent> pending{planned};
                for (const DeliveryDocument &document : filed) {
                    AuditEvent event = archiveEvent(documentEventKind(document, run), AuditOutcome::succeeded, start);
                    event.documentName = document.name;
                    event.matchBasis = start.matchBasis;
                    event.archiveOperation = CaseArchiveOperation::initialArchive;
                    pending.append(event);
                }
                const QString note = completionNote(run, ownFolder);
                return changingTask(taskID, [=](DeliveryTask &task) {
                    // documents is replaced by the filed copies just below, so the staged
                    // originals are kept here first. A list that is already present stays, as it
                    // holds the earlier source documents.
                    if (!task.archiveSourceDocuments)
                        task.archiveSourceDocuments = staged;
                    task.filedDocuments = filed;
                    task.documents = filed;
                    task.matchedCasePath = target;
                    if (bookmark)
                        task.archiveDirectoryBookmarkData = bookmark;
                    QList<CaseArchiveDirectoryRecord> records = task.archiveDirectoryRecords.value_or(
                        QList<CaseArchiveDirectoryRecord>());
                    records.append(record);
                    task.archiveDirectoryRecords = records;
                    relinkSummonsAfterArchive(task, staged, {}, filed);
                    task.status = DeliveryTaskStatus::completed;
                    // The pending events are handed over in the same change that sets the
                    // completed status. If the audit cannot be written afterwards, they are still
                    // in the saved task for a retry.
                    markArchiveRunCompleted(task, pending, note);
                });
            };
        QCoro::Task<std::optional<ArchiveFailure>> keeping =
            keepArchiveRun(target, run.createdFiles, failure, completing);
        failure = co_await whileAlive(std::move(keeping));
    }

    if (failure) {
        // The category decides what the note promises: a retryable failure invites another
        // attempt, any other says that automatic retries have stopped.
        const QString note = isRetryable(failure->category)
                                 ? QStringLiteral("归档未完成；正式目录中的本次新建文件已回滚，可重新校验后重试。")
                                 : QStringLiteral("归档安全校验失败；自动重试已停止，暂存文书仍保留。");
        co_await whileAlive(recordArchiveFailure(taskID, failure->message, failure->category, note));
        co_await whileAlive(appendAudit(archiveEvent(AuditEventKind::documentArchiveFailed, AuditOutcome::failed, start)));
        finishArchiveOperation(taskID, accessPath, didStartAccessing);
        co_return;
    }

    // By now the files and the completed status are saved, so a false result concerns the audit
    // alone and must not lead to another copy. The active id is still held, which keeps
    // canRetryArchiveAudit from allowing a second backfill at the same time.
    if (!co_await whileAlive(backfillPendingArchiveAudit(taskID))) {
        m_archiveStates.insert(
            taskID, CaseArchiveState::failed(
                        QStringLiteral("文书已归档，但本地审计写入未完成；可直接补写审计，不会再次复制文件。"), true));
        publish();
    }
    finishArchiveOperation(taskID, accessPath, didStartAccessing);
}

// Decides whether a finished copy is kept. Bookmark and save each run only while there is no
// failure, and any failure, including one passed in, ends in the rollback. An empty result means
// the files stay and the task list is saved; the parameters are values because they are used after
// suspensions.
QCoro::Task<std::optional<ArchiveFailure>> DeliveryStore::keepArchiveRun(
    QString folder, QList<CaseArchiveCreatedFile> createdFiles, std::optional<ArchiveFailure> failure,
    std::function<TaskListChange(std::optional<QByteArray>)> completing)
{
    std::optional<QByteArray> bookmark;
    if (!failure) {
        // On a pool thread, as the folder may lie on a share that stopped answering.
        const std::shared_ptr<ArchiveDirectoryAccessServicing> access = sharedFolderAccess(m_services.archiveDirectoryAccess);
        QCoro::Task<std::pair<std::optional<QByteArray>, std::optional<ArchiveFailure>>> authorizing =
            runConcurrently([folder, access]() -> std::pair<std::optional<QByteArray>, std::optional<ArchiveFailure>> {
                try {
                    return {access->authorizeSelectedDirectory(folder, folder, true), std::nullopt};
                } catch (const std::exception &error) {
                    // Without a required scope the previous bookmark is kept and the recorded path serves.
                    if (access->requiresSecurityScope())
                        return {std::nullopt, failureOf(error)};
                    return {std::nullopt, std::nullopt};
                }
            });
        // Both values are assigned together. A pair of two empties means the folder gave no new
        // bookmark but needs none, and the save goes ahead.
        std::tie(bookmark, failure) = co_await whileAlive(std::move(authorizing));
    }

    if (!failure) {
        // The text returned is the reason a save failed; no text means it was saved. The save
        // comes last so that its failure can still be undone by removing the new files.
        QCoro::Task<std::optional<QString>> saving = commitTasksAfterSave(completing(bookmark));
        const std::optional<QString> saveFailure = co_await whileAlive(std::move(saving));
        if (saveFailure)
            failure = ArchiveFailure{.message = *saveFailure, .category = CaseArchiveFailureCategory::unknown};
    }

    if (failure) {
        // Nothing of this run is kept: its new files leave the folder again. A re-archive never touched the
        // folder it leaves.
        try {
            QCoro::Task<> rollingBack = m_services.caseDocumentArchiver->rollbackCreatedFiles(createdFiles);
            co_await whileAlive(std::move(rollingBack));
        } catch (const std::exception &error) {
            // A failed rollback replaces the first cause, because files of this run may then
            // remain in the folder and that is what the caller has to report.
            failure = failureOf(error);
        }
    }
    co_return failure;
}

// Ends a run that got as far as starting access, after success and failure alike. The path must be
// the one given to startAccessing, and the active id is released last, once access is closed.
void DeliveryStore::finishArchiveOperation(const QUuid &taskID, const QString &accessedPath, bool didStartAccessing)
{
    if (didStartAccessing)
        Bookmark::stopAccessing(accessedPath);
    clearActiveTaskID(ActiveTaskFlag::archive, taskID);
}
