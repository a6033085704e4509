/*
 * Rebuilds after a start what the previous run left unfinished, using the saved tasks and the
 * audit events. restoreInterruptedWork() fills the download and archive states, which are held
 * apart from the tasks, and corrects notes that still claim a running archive. The two functions
 * for missing events compare tasks with the log and return the lines it lacks; they write nothing
 * themselves. What a task recorded about its own failure takes precedence over what the log
 * suggests.
 */
#include "DeliveryStore.h"

#include "platform/core/TextRules.h"

namespace {

bool isDownloadKind(AuditEventKind kind)
{
    switch (kind) {
    case AuditEventKind::downloadPlanned:
    case AuditEventKind::documentDownloaded:
    case AuditEventKind::messagePDFGenerated:
    case AuditEventKind::documentDownloadFailed:
    case AuditEventKind::documentDeduplicated:
        return true;
    default:
        return false;
    }
}

bool isArchiveKind(AuditEventKind kind)
{
    switch (kind) {
    case AuditEventKind::archivePlanned:
    case AuditEventKind::documentArchived:
    case AuditEventKind::documentArchiveDeduplicated:
    case AuditEventKind::documentArchiveConflictPreserved:
    case AuditEventKind::documentArchiveFailed:
        return true;
    default:
        return false;
    }
}

// insert() replaces the earlier entry, so the last matching event in list order wins and the
// events must come oldest first. For one task, archivePlanned followed by documentArchiveFailed
// leaves documentArchiveFailed; kinds outside the group do not disturb this.
QHash<QUuid, AuditEventKind> lastKinds(const QList<AuditEvent> &events, bool (*belongs)(AuditEventKind))
{
    QHash<QUuid, AuditEventKind> last;
    for (const AuditEvent &event : events) {
        if (event.taskID && belongs(event.kind))
            last.insert(*event.taskID, event.kind);
    }
    return last;
}

const QString retryableArchiveDetail()
{
    return QStringLiteral("上次归档未完成。案件目录和暂存文件仍会重新校验，可点击“重新归档”。");
}

// Also serves as a marker: isAwaitingAutomaticArchive() compares saved notes with this exact text,
// so after a rewording notes saved before are no longer recognised.
const QString cutShortArchiveDetail()
{
    return QStringLiteral("上次归档可能在处理中断。暂存源仍保留；重新归档会先核验并复用同哈希副本，不会覆盖既有文件。");
}

// The ending of the notes a download leaves when it hands the task on to the automatic archive.
const QString automaticArchiveClaim()
{
    // Recognised as the end of a saved note, so the wording here and in the notes a download
    // writes must stay the same.
    return QStringLiteral("正在自动归档到唯一匹配案件目录。");
}

// A deduplicated document counts as recorded too, so no second line is made up for it.
bool isStagedDocumentKind(AuditEventKind kind)
{
    return kind == AuditEventKind::documentDownloaded || kind == AuditEventKind::documentDeduplicated
           || kind == AuditEventKind::messagePDFGenerated;
}

// The archive state a downloaded task ended the previous run with, if any.
std::optional<CaseArchiveState> interruptedArchiveState(const DeliveryTask &task,
                                                        std::optional<AuditEventKind> lastArchiveKind)
{
    // The sources are asked from the most to the least specific: the recorded category, then the
    // bare retry flag, then the last archive event in the log.
    if (task.archiveFailureCategory) {
        switch (*task.archiveFailureCategory) {
        case CaseArchiveFailureCategory::sourceSafety:
            return CaseArchiveState::failed(
                QStringLiteral("上次归档未通过暂存文书安全校验，自动重试已停止；请转入人工处理。"), false);
        case CaseArchiveFailureCategory::targetSafety:
            // The way out differs: a directory chosen for this one task has to be chosen again,
            // while otherwise the case root has to be selected and indexed again.
            if (task.matchBasis == CaseMatchBasis::manualArchiveDirectory)
                return CaseArchiveState::failed(
                    QStringLiteral("上次归档未通过所选本案目录的安全校验；请重新选择本案目录。"), false);
            return CaseArchiveState::failed(
                QStringLiteral("上次归档未通过案件目录安全校验；重新选择并索引案件根目录后可再次判断。"), false);
        case CaseArchiveFailureCategory::transient:
        // An unknown category is treated like a transient one and may be retried; only the two
        // safety categories stop for good.
        case CaseArchiveFailureCategory::unknown:
            return CaseArchiveState::failed(retryableArchiveDetail(), true);
        }
        // Each category above returns, so control cannot leave the switch.
        Q_UNREACHABLE();
    }
    // Reached by tasks that carry a retry verdict without a category.
    if (task.archiveFailureRetryable) {
        if (*task.archiveFailureRetryable)
            return CaseArchiveState::failed(retryableArchiveDetail(), true);
        return CaseArchiveState::failed(QStringLiteral("上次归档未通过安全校验，自动重试已停止；请转入人工处理。"),
                                        false);
    }
    if (lastArchiveKind == AuditEventKind::documentArchiveFailed)
        return CaseArchiveState::failed(retryableArchiveDetail(), true);
    // A plan as the last archive event means no result followed it, so the archive was cut short.
    if (lastArchiveKind == AuditEventKind::archivePlanned)
        return CaseArchiveState::failed(cutShortArchiveDetail(), true);
    // Nothing points to an archive that failed or broke off, for example when the last archive
    // event is documentArchived and the task records no failure.
    return std::nullopt;
}

} // namespace

bool DeliveryStore::isAwaitingAutomaticArchive(const DeliveryTask &task)
{
    // Either failure field being set, even a retryable one, shows that the archive did end, so the
    // task no longer waits for it.
    if (task.status != DeliveryTaskStatus::downloaded || task.manualReviewLocked || task.archiveFailureCategory
        || task.archiveFailureRetryable)
        return false;
    // The second test recognises a note that restoreInterruptedWork() put in place of the claim,
    // so the task still counts as waiting after yet another restart.
    return task.auditNote.endsWith(automaticArchiveClaim()) || task.auditNote == cutShortArchiveDetail();
}

// Compares by task and document name. A downloaded task with a.pdf and b.pdf whose log names only
// a.pdf yields one event, for b.pdf.
QList<AuditEvent> DeliveryStore::missingStagedDocumentEvents(const QList<DeliveryTask> &tasks,
                                                             const QList<AuditEvent> &auditEvents)
{
    QHash<QUuid, QSet<QString>> audited;
    for (const AuditEvent &event : auditEvents) {
        if (event.taskID && event.documentName && isStagedDocumentKind(event.kind))
            audited[*event.taskID].insert(*event.documentName);
    }
    QList<AuditEvent> missing;
    for (const DeliveryTask &task : tasks) {
        if (task.status != DeliveryTaskStatus::downloaded)
            continue;
        // A body-only notice has no link; its one document is the rendered message.
        const bool bodyOnly = !task.originalURL || TextRules::isBlank(*task.originalURL);
        const QSet<QString> names = audited.value(task.id);
        for (const DeliveryDocument &document : task.documents) {
            if (names.contains(document.name))
                continue;
            AuditEvent event = makeTaskAuditEvent(
                bodyOnly ? AuditEventKind::messagePDFGenerated : AuditEventKind::documentDownloaded,
                AuditOutcome::succeeded, task);
            event.documentName = document.name;
            missing.append(event);
        }
    }
    return missing;
}

// Goes by the status the task has now, which may be later than the one it was imported with. A
// downloaded or completed task therefore gets the match event with the outcome stopped, not
// succeeded as for a ready one.
AuditEvent DeliveryStore::importAuditEvent(const DeliveryTask &task)
{
    switch (task.status) {
    case DeliveryTaskStatus::pendingReview:
        return makeTaskMatchAuditEvent(AuditEventKind::manualReviewRequired, AuditOutcome::stopped, task);
    case DeliveryTaskStatus::ignored:
        return makeTaskMatchAuditEvent(AuditEventKind::deliveryIgnored, AuditOutcome::stopped, task);
    case DeliveryTaskStatus::readyToDownload:
        return makeTaskMatchAuditEvent(AuditEventKind::caseMatchEvaluated, AuditOutcome::succeeded, task);
    case DeliveryTaskStatus::downloaded:
    case DeliveryTaskStatus::completed:
        return makeTaskMatchAuditEvent(AuditEventKind::caseMatchEvaluated, AuditOutcome::stopped, task);
    }
    Q_UNREACHABLE();
}

QList<AuditEvent> DeliveryStore::missingImportEvents(const QList<DeliveryTask> &tasks,
                                                     const QList<AuditEvent> &auditEvents)
{
    // Any event that names the task counts as a trace of it, not only the kinds importAuditEvent()
    // creates.
    QSet<QUuid> audited;
    for (const AuditEvent &event : auditEvents) {
        if (event.taskID)
            audited.insert(*event.taskID);
    }
    // Every sync writes a line for each task it imports; a pasted task has the paste's line instead.
    QList<AuditEvent> missing;
    for (const DeliveryTask &task : tasks) {
        if (task.source != DeliveryTaskSource::pastedText && !audited.contains(task.id))
            missing.append(importAuditEvent(task));
    }
    // Returns before the summary is added, so a complete log does not gain a synchronisation line
    // with a count of zero.
    if (missing.isEmpty())
        return missing;
    AuditEvent finished = makeAuditEvent(AuditEventKind::messagesSynchronized, AuditOutcome::succeeded);
    // Counted before the summary itself is appended: three missing tasks give a matchCount of 3
    // and four events in all.
    finished.matchCount = int(missing.size());
    missing.append(finished);
    return missing;
}

// Returns true when notes in m_tasks were changed. Nothing is saved here, so the caller learns
// from this that the list differs from the one it held before.
bool DeliveryStore::restoreInterruptedWork(const QList<AuditEvent> &auditEvents)
{
    const QHash<QUuid, AuditEventKind> lastDownload = lastKinds(auditEvents, isDownloadKind);
    const QHash<QUuid, AuditEventKind> lastArchive = lastKinds(auditEvents, isArchiveKind);
    QHash<QUuid, QString> notes;

    for (const DeliveryTask &task : std::as_const(m_tasks)) {
        switch (task.status) {
        case DeliveryTaskStatus::readyToDownload:
            // A task without any download event falls back to downloadPlanned, which is not a
            // failure, and so gets no state entry and reads as idle.
            if (lastDownload.value(task.id, AuditEventKind::downloadPlanned) != AuditEventKind::documentDownloadFailed)
                break;
            // A failure the task recorded comes back as it was; only a download cut short reads as unfinished.
            if (task.downloadFailureDetail)
                m_downloadStates.insert(task.id, CourtDownloadState::failed(*task.downloadFailureDetail,
                                                                            task.downloadFailureRetryable.value_or(true)));
            else
                m_downloadStates.insert(
                    task.id, CourtDownloadState::failed(
                                 QStringLiteral("上次下载未完成。新版会等待法院页面最多60秒并兼容 JSON "
                                                "响应，可点击“重新安全下载”。"),
                                 true));
            break;
        case DeliveryTaskStatus::downloaded: {
            // The hash is asked with contains() first, because a missing entry must reach
            // interruptedArchiveState() as empty and not as some event kind.
            const std::optional<AuditEventKind> lastKind =
                lastArchive.contains(task.id) ? std::optional(lastArchive.value(task.id)) : std::nullopt;
            std::optional<CaseArchiveState> state = interruptedArchiveState(task, lastKind);
            // The automatic archive the download handed the task to never ended, whether or not it had
            // begun: no archive is running now, so the note may not say one is.
            if (isAwaitingAutomaticArchive(task)) {
                // The log may hold no archive event at all if the run ended between the download
                // and the archive; the task then still gets a retryable state.
                if (!state)
                    state = CaseArchiveState::failed(cutShortArchiveDetail(), true);
                // A note that already holds the cut-short text needs no change, so a repeated
                // restart does not report changed notes for it.
                if (task.auditNote.endsWith(automaticArchiveClaim()))
                    notes.insert(task.id, state->detail);
            }
            if (state)
                m_archiveStates.insert(task.id, *state);
            break;
        }
        case DeliveryTaskStatus::completed: {
            if (task.archiveAuditComplete != false)
                break;
            const QList<AuditEvent> pending = task.pendingArchiveAuditEvents.value_or(QList<AuditEvent>());
            // The events kept in the task decide: with at least one, a retry has something to
            // append to the log; with none it has not, so the failure is final.
            const CaseArchiveState state =
                pending.isEmpty()
                    ? CaseArchiveState::failed(
                          QStringLiteral("文书已归档，但旧任务没有可准确补写的审计事件；请人工检查审计日志。"), false)
                    : CaseArchiveState::failed(
                          QStringLiteral("文书已归档，待补写本地审计；此操作只补日志，不会再次复制文件。"), true);
            m_archiveStates.insert(task.id, state);
            // One corrective event among the pending ones is enough. The same state then goes into
            // both maps, so rearchiveState() shows the open audit as well as archiveState().
            const bool correctsEarlierArchive = std::any_of(pending.cbegin(), pending.cend(), [](const AuditEvent &event) {
                return event.archiveOperation == CaseArchiveOperation::correctiveRearchive;
            });
            if (correctsEarlierArchive)
                m_rearchiveStates.insert(task.id, state);
            break;
        }
        case DeliveryTaskStatus::pendingReview:
        case DeliveryTaskStatus::ignored:
            break;
        }
    }
    // Only then through the list for writing: that would copy a list another holder shares.
    if (!notes.isEmpty()) {
        for (DeliveryTask &task : m_tasks) {
            if (notes.contains(task.id))
                task.auditNote = notes.value(task.id);
        }
    }
    publish();
    return !notes.isEmpty();
}
