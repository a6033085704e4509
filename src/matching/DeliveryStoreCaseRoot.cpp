/*
 * Connects a folder as the case root and brings the tasks into line with its index. The steps run
 * in a fixed order: start access, create the bookmark, index, re-match and save the tasks, save
 * the bookmark, and only then replace the root held in memory. The store's members can change at
 * each wait, so the code checks again for a started archive and applies the re-match a second time
 * to the current list. Re-scanning the present root takes the same path without touching the
 * bookmark.
 */
#include "store/DeliveryStore.h"

#include "matching/CaseMatchEvaluation.h"
#include "model/CaseDirectoryBindingPersisting.h"
#include "model/DeliveryTaskPersisting.h"
#include "platform/bookmark/Bookmark.h"
#include "platform/core/ConcurrentRun.h"
#include "store/ErrorDescription.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

struct DownloadedRematch {
    // The whole list, including the tasks that were passed over, so it can replace the list it
    // came from.
    QList<DeliveryTask> tasks {};
    int changedCount = 0;
    // Tasks whose target-safety failure was lifted; the caller drops their archive states.
    QList<QUuid> clearedTaskIDs {};
};

// Downloaded tasks follow the new index too; only their match and archive-failure block change.
DownloadedRematch rematchDownloadedTasks(QList<DeliveryTask> tasks, const QList<CaseCandidate> &candidates)
{
    DownloadedRematch result;
    for (DeliveryTask &task : tasks) {
        // Left as they are: tasks not yet downloaded or already past that status, tasks locked by
        // manual review, and tasks with an archive folder of their own, which do not depend on the
        // root.
        if (task.status != DeliveryTaskStatus::downloaded || task.manualReviewLocked
            || task.matchBasis == CaseMatchBasis::manualArchiveDirectory)
            continue;
        // Runs before the failure is looked at, because lifting it depends on the path the task
        // has after the re-match.
        const bool changed = DeliveryStore::rematchDownloadedTask(task, candidates);
        if (changed)
            task.auditNote = task.matchedCasePath
                                 ? QStringLiteral("案件目录重新索引后更新为当前唯一匹配；暂存文书未移动。")
                                 : QStringLiteral("案件目录重新索引后未形成唯一匹配；暂存文书未移动。");
        bool cleared = false;
        // Lifted even if the match stayed the same, but only while the task has a matched folder.
        // This note replaces the one set just above.
        if (task.matchedCasePath && task.archiveFailureCategory == CaseArchiveFailureCategory::targetSafety) {
            task.archiveFailureCategory.reset();
            task.archiveFailureRetryable.reset();
            task.auditNote =
                QStringLiteral("案件目录已重新索引，原目标路径安全失败已解除；归档时仍会重新执行全部安全校验。");
            result.clearedTaskIDs.append(task.id);
            cleared = true;
        }
        // A task that was both re-matched and cleared counts once.
        if (changed || cleared)
            ++result.changedCount;
    }
    result.tasks = std::move(tasks);
    return result;
}

} // namespace

bool DeliveryStore::rematchDownloadedTask(DeliveryTask &task, const QList<CaseCandidate> &candidates)
{
    std::optional<CaseCandidate> candidate;
    std::optional<CaseMatchBasis> basis;
    QStringList names;
    const auto chosen = std::find_if(candidates.cbegin(), candidates.cend(), [&](const CaseCandidate &entry) {
        return task.matchedCasePath && entry.path == *task.matchedCasePath;
    });
    // A folder picked by hand is kept while it is still in the index. Once it is gone, the task is
    // evaluated like any other and loses the manual basis.
    if (task.matchBasis == CaseMatchBasis::manualSelection && chosen != candidates.cend()) {
        candidate = *chosen;
        basis = CaseMatchBasis::manualSelection;
        names = task.matchedPartyNames.value_or(QStringList());
    } else {
        const CaseMatchEvaluation evaluation =
            CaseMatchEvaluation::evaluate(task.caseNumber, task.partyNames.value_or(QStringList()), candidates);
        // Ambiguous and empty results leave `candidate` unset, so the task's earlier path is
        // cleared rather than kept as a guess.
        if (evaluation.result.kind == CaseMatchResult::Kind::unique) {
            candidate = evaluation.result.candidate;
            basis = evaluation.basis;
            names = evaluation.matchedPartyNames;
        }
    }
    const std::optional<QString> newPath = candidate ? std::optional(candidate->path) : std::nullopt;
    // No names are stored as no value, so a stored empty list counts as a difference and is turned
    // into no value below.
    const bool namesDiffer = names.isEmpty() ? task.matchedPartyNames.has_value() : task.matchedPartyNames != names;
    if (newPath == task.matchedCasePath && basis == task.matchBasis && !namesDiffer)
        return false;
    task.matchedCasePath = newPath;
    task.matchBasis = basis;
    task.matchedPartyNames = names.isEmpty() ? std::nullopt : std::optional(names);
    // With no failure category, a stored `true` is cleared, while an explicit `false` survives the
    // new match. An empty optional also compares unequal to `false`, and resetting it changes
    // nothing.
    if (!task.archiveFailureCategory && task.archiveFailureRetryable != false)
        task.archiveFailureRetryable.reset();
    return true;
}

QString DeliveryStore::indexSummaryMessage(const CaseDirectoryIndex &index)
{
    QStringList parts{QStringLiteral("已索引 %1 个案件目录").arg(index.candidates.size())};
    // Counts of zero are left out, so a root without documents gives just the folder count and the
    // closing hint.
    if (index.documentEvidenceDirectoryCount > 0)
        parts.append(QStringLiteral("其中 %1 个从本地 PDF 识别到案号").arg(index.documentEvidenceDirectoryCount));
    if (index.ocrDocumentCount > 0)
        parts.append(QStringLiteral("本机 OCR %1 份").arg(index.ocrDocumentCount));
    if (!index.undecodablePaths.isEmpty())
        parts.append(QStringLiteral("已跳过 %1 个名称无法识别的目录").arg(index.undecodablePaths.size()));
    parts.append(QStringLiteral("案号优先，歧义仍需确认"));
    return parts.join(QStringLiteral("；"));
}

QCoro::Task<> DeliveryStore::chooseCaseRoot(QString folderPath, bool savingBookmark)
{
    if (m_activeArchiveTaskID || m_activeDownloadTaskID || m_isProcessingDeliveries
        || m_syncState.kind == DeliverySyncState::Kind::syncing) {
        // Only the reported state changes; the root in use and its candidates stay.
        m_caseDirectoryConnectionState =
            ServiceConnectionState::failed(QStringLiteral("正在处理送达任务，完成前不能更换案件根目录。"));
        publish();
        co_return;
    }
    // The start-up restores the saved root itself; a choice meanwhile would race it.
    if (m_caseDirectoryConnectionState.kind == ServiceConnectionState::Kind::checking || m_isPreparingLocalServices)
        co_return;
    // Set before the first wait, so a second call made meanwhile stops at the check above.
    m_caseDirectoryConnectionState = ServiceConnectionState::checking();
    publish();

    // The folder may lie on a mount that no longer answers: every look at it is made on a pool thread.
    QCoro::Task<bool> accessing = runConcurrently([folderPath] { return Bookmark::startAccessing(folderPath); });
    const bool hasAccess = co_await whileAlive(std::move(accessing));
    // Balances the start above and does nothing if access was not granted. Each way out below has
    // to call it, directly or through `archiveBegan`.
    const auto stopAccess = [&] {
        if (hasAccess)
            Bookmark::stopAccessing(folderPath);
    };
    // An archive can begin during the waits, so this is asked again before results are applied.
    // When it returns true it has already published the state and ended the access, and the caller
    // only has to return.
    const auto archiveBegan = [&] {
        if (!m_activeArchiveTaskID)
            return false;
        m_caseDirectoryConnectionState =
            ServiceConnectionState::failed(QStringLiteral("归档期间案件根目录没有发生变更。"));
        publish();
        stopAccess();
        return true;
    };

    // Holds the first error. Later stages run only while it is empty, so all failures meet in the
    // handling further down.
    std::optional<QString> failure;
    CaseDirectoryIndex index;
    QList<DeliveryTask> rematched;
    bool changesExisted = false;
    QList<QUuid> clearedTaskIDs;
    QByteArray bookmark;
    bool refusedBeforeIndexing = false;
    try {
        // A folder that cannot be remembered (a symbolic link, say) is refused before any of it is
        // indexed, so nothing is re-matched or saved under a root that is then refused.
        if (savingBookmark) {
            // True only while the bookmark is being created. If that throws, the flag stays set
            // and tells the handling below that the old root is unaffected.
            refusedBeforeIndexing = true;
            QCoro::Task<QByteArray> creating = runConcurrently([folderPath] { return Bookmark::create(folderPath); });
            bookmark = co_await whileAlive(std::move(creating));
            refusedBeforeIndexing = false;
        }
        QList<CaseDirectoryBinding> bindings;
        if (m_loadPersistedTasks)
            bindings = co_await whileAlive(m_services.caseDirectoryBindingStore->loadBindings());
        // A root the user chose shows how far its documents are read. The counts arrive on the reading
        // threads; the main thread looks at them while the run lasts.
        CaseDirectoryIndexer indexer = m_services.caseDirectoryIndexer;
        // `indexer` is a local copy, so the stop token and progress callback apply to this run
        // alone.
        indexer.stopToken = m_indexingStop.get_token();
        // Documents read, then the total. Shared ownership keeps the counters valid for the
        // callback on the reading threads, even if this function's frame is gone first.
        const auto counts = std::make_shared<std::pair<std::atomic<int>, std::atomic<int>>>();
        QTimer progressPoll;
        if (savingBookmark) {
            indexer.progress = [counts](int readCount, int totalCount) {
                // The total is written before the read count, and the poll loads them in the
                // opposite order, so a read count is not seen without a total.
                counts->second = totalCount;
                counts->first = readCount;
            };
            connect(&progressPoll, &QTimer::timeout, this, [this, counts] {
                const CaseRootIndexingProgress progress{.readCount = counts->first, .totalCount = counts->second};
                // A total of zero means nothing has been reported yet; an unchanged pair would
                // only publish the same state again.
                if (progress.totalCount == 0 || progress == m_caseRootIndexingProgress)
                    return;
                m_caseRootIndexingProgress = progress;
                publish();
            });
            // The timer belongs to this block, so it is destroyed when the run ends or throws, and
            // no late tick can restore the progress cleared below.
            progressPoll.start(100);
        }
        QCoro::Task<CaseDirectoryIndex> indexing =
            indexer.indexConcurrently(folderPath, bindings, QDateTime::currentDateTimeUtc());
        index = co_await whileAlive(indexing);
    } catch (const std::exception &error) {
        // Only the text is kept here, because C++ does not allow `co_await` inside a handler and
        // the audit entry has to be awaited.
        failure = localizedDescription(error);
    }
    m_caseRootIndexingProgress.reset();

    if (!failure) {
        if (archiveBegan())
            co_return;
        const ReindexOutcome pending = reevaluateAfterReindex(m_tasks, index.candidates);
        // Works on the output of the first re-evaluation, so `rematched` carries the changes of
        // both.
        DownloadedRematch downloaded = rematchDownloadedTasks(pending.tasks, index.candidates);
        rematched = std::move(downloaded.tasks);
        clearedTaskIDs = downloaded.clearedTaskIDs;
        changesExisted = pending.changedCount + downloaded.changedCount > 0;
        if (changesExisted) {
            sortNewestFirst(rematched);
            if (m_loadPersistedTasks) {
                // A refusal is treated like a failed save, and nothing is written.
                if (const std::optional<QString> refusal = taskFileProtectionFailure()) {
                    failure = refusal;
                } else {
                    try {
                        co_await whileAlive(m_services.taskStore->save(rematched));
                    } catch (const std::exception &error) {
                        failure = localizedDescription(error);
                    }
                }
            }
        }
    }
    if (!failure) {
        if (archiveBegan())
            co_return;
        // Comes after the tasks are saved, so a failure there leaves the stored bookmark as it
        // was.
        if (savingBookmark) {
            try {
                QCoro::Task<> saving = m_services.bookmarkStore.save(bookmark);
                co_await whileAlive(std::move(saving));
            } catch (const std::exception &error) {
                failure = localizedDescription(error);
            }
        }
    }

    // The refused folder changed nothing: the root in use stays indexed, saved and reachable, and the
    // row says so rather than reporting the root as broken.
    if (failure && refusedBeforeIndexing && m_caseRootURL) {
        // Reported as available because the earlier root still works, though the audit records a
        // failure. Without an earlier root, the general handling below applies.
        m_caseDirectoryConnectionState =
            ServiceConnectionState::available(*failure + QStringLiteral("；仍使用原案件根目录。"));
        publish();
        co_await appendAudit(makeAuditEvent(AuditEventKind::caseRootIndexed, AuditOutcome::failed));
        stopAccess();
        co_return;
    }
    if (failure) {
        // Any other failure disconnects the root entirely, including one that was in use, so
        // candidates, path and settings do not disagree. The re-matched list is dropped and
        // `m_tasks` is not assigned.
        m_caseCandidates.clear();
        m_caseRootURL.reset();
        m_indexedCaseCount = 0;
        m_settings.caseDirectoryAccessEnabled = false;
        m_settings.caseRootPath.clear();
        m_caseDirectoryConnectionState = ServiceConnectionState::failed(*failure);
        publish();
        co_await whileAlive(appendAudit(makeAuditEvent(AuditEventKind::caseRootIndexed, AuditOutcome::failed)));
        stopAccess();
        co_return;
    }

    // The re-match was computed from the list before the waits; other operations may have changed
    // tasks since. It is applied again to the list as it stands now, so their work is kept.
    if (changesExisted) {
        const QList<CaseCandidate> candidates = index.candidates;
        applyToCurrentTasks([&](QList<DeliveryTask> &tasks) {
            DownloadedRematch again =
                rematchDownloadedTasks(reevaluateAfterReindex(tasks, candidates).tasks, candidates);
            tasks = std::move(again.tasks);
            // Replaces the IDs from the first pass, as a task may have changed in between and no
            // longer qualify.
            clearedTaskIDs = again.clearedTaskIDs;
        });
        // `rematched` is what was saved above; a second save is needed only if the current list
        // differs from it.
        if (m_loadPersistedTasks && m_tasks != rematched)
            co_await whileAlive(persistTasks());
    }
    // From here to the publish there is no wait, so the candidates, path, count and settings
    // change together.
    for (const QUuid &taskID : std::as_const(clearedTaskIDs))
        m_archiveStates.remove(taskID);
    m_caseCandidates = index.candidates;
    // Made absolute and tidied as text, without resolving links: `/cases/a/../b` becomes
    // `/cases/b`. The re-scan passes this path back in.
    m_caseRootURL = QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath());
    m_indexedCaseCount = int(index.candidates.size());
    m_settings.caseDirectoryAccessEnabled = true;
    m_settings.caseRootPath = index.rootPath;
    m_caseDirectoryConnectionState = ServiceConnectionState::available(indexSummaryMessage(index));
    publish();

    AuditEvent event = makeAuditEvent(AuditEventKind::caseRootIndexed, AuditOutcome::succeeded);
    // The number of folders indexed, not of tasks whose match changed.
    event.matchCount = int(index.candidates.size());
    co_await whileAlive(appendAudit(event));
    stopAccess();
}

QCoro::Task<> DeliveryStore::rematchWithCurrentIndex()
{
    if (!m_caseRootURL) {
        m_caseDirectoryConnectionState =
            ServiceConnectionState::permissionRequired(QStringLiteral("请重新选择案件根目录后再扫描"));
        publish();
        co_return;
    }
    // `false` leaves the stored bookmark alone and shows no reading progress. A failed re-scan
    // still disconnects the root, as the exception for a refused folder covers only bookmark
    // creation.
    co_await whileAlive(chooseCaseRoot(*m_caseRootURL, false));
}
