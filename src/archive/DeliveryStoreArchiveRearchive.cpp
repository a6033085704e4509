/*
 * Files the documents of a completed task again, into a folder the user picked to replace the
 * recorded one. A run goes through refusals, a claim on the store, a planned audit event, source
 * resolving and copying, and then one change that moves the task to the new folder. Audit events
 * travel inside that change as pending and are written afterwards, so a failed audit write does
 * not call for another copy. Progress and errors go to m_rearchiveStates, while
 * m_activeArchiveTaskID marks the store as busy.
 */
#include "store/DeliveryStore.h"

#include "archive/ArchiveDirectoryAccessService.h"
#include "archive/ArchivePaths.h"
#include "archive/ArchiveSourceResolving.h"
#include "archive/CaseDocumentArchiving.h"
#include "archive/DeliveryStoreArchiveSupport.h"
#include "model/CorrectiveRearchiveError.h"
#include "platform/bookmark/Bookmark.h"
#include "platform/core/ConcurrentRun.h"

#include <QFileInfo>

#include <algorithm>

using namespace DeliveryStoreArchiveSupport;

namespace {

using RearchiveCase = CorrectiveRearchiveError::Case;

// The count and basis are fixed because the user named the folder: there is one match, and no
// search produced it.
AuditEvent rearchiveEvent(AuditEventKind kind, AuditOutcome outcome, const DeliveryTask &task)
{
    AuditEvent event = DeliveryStore::makeTaskAuditEvent(kind, outcome, task);
    event.matchCount = 1;
    event.matchBasis = CaseMatchBasis::manualArchiveDirectory;
    event.archiveOperation = CaseArchiveOperation::correctiveRearchive;
    return event;
}

// The first number counts all filed documents, and the other two come from the run's name lists. A
// run with three filed documents, one of them listed as a duplicate, reads 3, 1 and 0.
QString rearchiveNote(const CaseArchiveRunResult &result)
{
    return QStringLiteral("已将 %1 份 PDF 纠正归档到用户重新选择的本案目录；重复 %2 份，冲突保留 %3 份。"
                          "原目录文件未自动删除，案件仍为已归档，未改变审理或执行状态。")
               .arg(result.filedDocuments.size())
               .arg(result.duplicateFilenames.size())
               .arg(result.conflictFilenames.size())
           + removedLeftoversSentence(result) + pendingAuditNoteSuffix();
}

// Looks at the folder as it is now, so access must be started first. QFileInfo follows symbolic
// links, so a link to a directory passes.
bool isUsableFolder(const QString &path)
{
    const QFileInfo folder(path);
    return folder.exists() && folder.isDir() && folder.isReadable() && folder.isWritable();
}

} // namespace

// Tells whether the action can be offered now. It only reads state, and rearchiveTask makes its
// own checks when it starts because things may change in between.
bool DeliveryStore::canRearchive(const DeliveryTask &task) const
{
    if (task.status != DeliveryTaskStatus::completed || task.archiveAuditComplete == false
        || !task.pendingArchiveAuditEvents.value_or(QList<AuditEvent>()).isEmpty() || task.documents.isEmpty())
        return false;
    // One document without a digest is enough to rule out the whole task.
    if (std::any_of(task.documents.cbegin(), task.documents.cend(),
                    [](const DeliveryDocument &document) { return !document.sha256.has_value(); }))
        return false;
    // The cheap state flags come first; the resolver is asked about staged sources only when they
    // all pass.
    return rearchiveState(task.id).kind != CaseArchiveState::Kind::working && !m_activeArchiveTaskID
           && !m_activeDownloadTaskID && !m_isProcessingDeliveries
           && m_syncState.kind != DeliverySyncState::Kind::syncing
           && m_caseDirectoryConnectionState.kind != ServiceConnectionState::Kind::checking && !m_isManagingLocalData
           && !m_isScanningArchivedSummons
           // Once the staged copies are cleaned up, the run would only be refused for lack of sources.
           && m_services.archiveSourceResolver->hasStagedSources(task);
}

bool DeliveryStore::isSameDirectory(const QString &first, const QString &second)
{
    return ArchiveDirectoryAccessService::isSameDirectory(first, second);
}

// Reports its outcome through m_rearchiveStates instead of returning it. Refusals before the claim
// leave the busy marker alone; each return after it goes through finishArchiveOperation.
QCoro::Task<> DeliveryStore::rearchiveTask(QUuid taskID, QString folderPath)
{
    // The caller picks the retry flag here; it is not derived from archiveFailureCategory. A
    // missing folder is thus shown as retryable, since the user can restore it or choose another.
    const auto refuse = [this, taskID](RearchiveCase errorCase, bool retryable) {
        m_rearchiveStates.insert(taskID,
                                 CaseArchiveState::failed(CorrectiveRearchiveError(errorCase).message(), retryable));
        publish();
    };

    const std::optional<DeliveryTask> found = task(taskID);
    if (!found || found->status != DeliveryTaskStatus::completed) {
        refuse(RearchiveCase::taskNotAvailable, false);
        co_return;
    }
    // A copy of the task as the run began. The audit events are built from it, and the task is
    // compared with it once the copying is over.
    const DeliveryTask start = *found;
    if (isBusyWithTasks() || m_isManagingLocalData || m_isScanningArchivedSummons) {
        refuse(RearchiveCase::busy, true);
        co_return;
    }
    if (start.archiveAuditComplete == false || !start.pendingArchiveAuditEvents.value_or(QList<AuditEvent>()).isEmpty()) {
        refuse(RearchiveCase::pendingAudit, true);
        co_return;
    }
    // This compares path text only and needs no access to the folder. Two different paths to one
    // directory pass here and are caught by isSameDirectory below.
    const QString newFolder = ArchivePaths::standardized(folderPath);
    if (start.matchedCasePath && ArchivePaths::standardized(*start.matchedCasePath) == newFolder) {
        refuse(RearchiveCase::sameDirectory, false);
        co_return;
    }

    // Nothing suspends between the busy check and this claim, so no other coroutine on this thread
    // can start in the gap.
    m_activeArchiveTaskID = taskID;
    m_rearchiveStates.insert(taskID, CaseArchiveState::working());
    publish();
    // Access starts before the folder is inspected, and the result is kept because
    // finishArchiveOperation needs to know whether it was started.
    const bool didStartAccessing = Bookmark::startAccessing(newFolder);

    if (!isUsableFolder(newFolder)) {
        refuse(RearchiveCase::directoryNotAvailable, true);
        finishArchiveOperation(taskID, newFolder, didStartAccessing);
        co_return;
    }
    if (start.matchedCasePath && isSameDirectory(ArchivePaths::standardized(*start.matchedCasePath), newFolder)) {
        refuse(RearchiveCase::sameDirectory, false);
        finishArchiveOperation(taskID, newFolder, didStartAccessing);
        co_return;
    }

    // The plan is handed to the audit before any file is copied. The same event also leads the
    // pending list built below.
    const AuditEvent planned = rearchiveEvent(AuditEventKind::archivePlanned, AuditOutcome::succeeded, start);
    co_await whileAlive(appendAudit(planned));

    // The copies come from the application's own staged files, re-validated now, never from the old folder.
    std::optional<QList<DeliveryDocument>> sources;
    // Stays empty when resolving or copying throws; the block that updates the task is then
    // skipped.
    std::optional<CaseArchiveRunResult> result;
    std::optional<ArchiveFailure> failure;
    const QDateTime archivedAt = wholeSecondNow();
    try {
        // The worker holds its own reference to the resolver and its own copy of the task, so it
        // does not read the store's members from another thread.
        const std::shared_ptr<ArchiveSourceResolving> resolver = m_services.archiveSourceResolver;
        QCoro::Task<QList<DeliveryDocument>> resolving =
            runConcurrently([resolver, start] { return resolver->resolveSources(start); });
        sources = co_await whileAlive(std::move(resolving));
        QCoro::Task<CaseArchiveRunResult> archiving = m_services.caseDocumentArchiver->archive(
            taskID, *sources, newFolder, newFolder, archivedAt, shanghaiCalendar());
        result = co_await whileAlive(std::move(archiving));
    } catch (const std::exception &error) {
        // The error is only noted here because a handler cannot contain co_await; the audit event
        // for it is appended further down.
        failure = failureOf(error);
    }

    if (result) {
        // Review actions do not wait for the archive marker: a task changed meanwhile keeps its change.
        const std::optional<DeliveryTask> current = task(taskID);
        // The awaits above let other work change the task. A different status, folder, document
        // list or pending audit list means the result no longer fits, and the run becomes a
        // transient taskChanged failure. The run's created files still go to keepArchiveRun
        // together with that failure.
        if (!current || current->status != DeliveryTaskStatus::completed
            || current->matchedCasePath != start.matchedCasePath || current->documents != start.documents
            || current->pendingArchiveAuditEvents != start.pendingArchiveAuditEvents)
            failure = failureOf(CorrectiveRearchiveError(RearchiveCase::taskChanged));

        const QList<DeliveryDocument> resolved = *sources;
        const CaseArchiveRunResult run = *result;
        // Builds the task change once the new folder's bookmark is known, or known to be missing.
        // It captures by value, so it does not depend on this coroutine's locals.
        const std::function<TaskListChange(std::optional<QByteArray>)> completing =
            [=](const std::optional<QByteArray> &bookmark) {
                const QList<DeliveryDocument> filed = run.filedDocuments;
                // Record ids are made outside the inner change, so applying that change again, to
                // another copy of the list, writes the same ids.
                const QUuid oldRecordID = QUuid::createUuid();
                const CaseArchiveDirectoryRecord record{.id = QUuid::createUuid(),
                                                        .directoryPath = newFolder,
                                                        .documents = filed,
                                                        .filedAt = archivedAt,
                                                        .operation = CaseArchiveOperation::correctiveRearchive};
                // One planned event plus one per filed document: two filed PDFs give three pending
                // events.
                QList<AuditEvent> pending{planned};
                for (const DeliveryDocument &document : filed) {
                    AuditEvent event =
                        rearchiveEvent(documentEventKind(document, run), AuditOutcome::succeeded, start);
                    event.documentName = document.name;
                    pending.append(event);
                }
                const QString note = rearchiveNote(run);
                return changingTask(taskID, [=](DeliveryTask &task) {
                    // Must be read before filedDocuments and documents are overwritten below; the
                    // old record and the summons relinking both need the former files.
                    const QList<DeliveryDocument> previous = task.filedDocuments.value_or(task.documents);
                    QList<CaseArchiveDirectoryRecord> records =
                        task.archiveDirectoryRecords.value_or(QList<CaseArchiveDirectoryRecord>());
                    // A task archived before records were kept gets one for the folder it leaves.
                    if (records.isEmpty() && task.matchedCasePath)
                        records.append(CaseArchiveDirectoryRecord{.id = oldRecordID,
                                                                  .directoryPath = *task.matchedCasePath,
                                                                  .documents = previous,
                                                                  .operation = CaseArchiveOperation::initialArchive});
                    // The new folder goes last. A task without records ends its first corrective
                    // run with two, the old folder and the new one, and a second run adds a third.
                    records.append(record);
                    // Set once and kept: later runs do not replace the sources already recorded.
                    if (!task.archiveSourceDocuments)
                        task.archiveSourceDocuments = resolved;
                    task.filedDocuments = filed;
                    task.documents = filed;
                    task.archiveDirectoryRecords = records;
                    task.matchedCasePath = newFolder;
                    task.archiveDirectoryBookmarkData = bookmark;
                    task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
                    // Party names belonged to the earlier match and do not describe a folder
                    // chosen by hand.
                    task.matchedPartyNames.reset();
                    // Runs after the new documents are set but is given the old lists, because the
                    // summonses still carry the old names and paths.
                    relinkSummonsAfterArchive(task, resolved, previous, filed);
                    markArchiveRunCompleted(task, pending, note);
                });
            };
        QCoro::Task<std::optional<ArchiveFailure>> keeping =
            keepArchiveRun(newFolder, run.createdFiles, failure, completing);
        failure = co_await whileAlive(std::move(keeping));
    }

    if (failure) {
        // Only the rearchive state takes the failure; the task is not moved to the failed status
        // and no failure field is written here.
        m_rearchiveStates.insert(taskID, CaseArchiveState::failed(failure->message, isRetryable(failure->category)));
        publish();
        co_await whileAlive(appendAudit(rearchiveEvent(AuditEventKind::documentArchiveFailed, AuditOutcome::failed, start)));
        finishArchiveOperation(taskID, newFolder, didStartAccessing);
        co_return;
    }

    // The new folder is already recorded at this point. A false result therefore leaves only audit
    // work, and the retry offered concerns that alone.
    if (!co_await whileAlive(backfillPendingArchiveAudit(taskID))) {
        m_rearchiveStates.insert(
            taskID, CaseArchiveState::failed(
                        QStringLiteral("文书已重新归档，但本地审计写入未完成；可直接补写审计，不会再次复制文件。"), true));
        publish();
    } else if (const CaseArchiveState archived = archiveState(taskID); archived.kind == CaseArchiveState::Kind::succeeded) {
        // The summary is taken from the ordinary archive state. When that state is of another
        // kind, the rearchive state is left as it is here.
        m_rearchiveStates.insert(taskID, CaseArchiveState::succeeded(archived.summary));
        publish();
    }
    finishArchiveOperation(taskID, newFolder, didStartAccessing);
}
