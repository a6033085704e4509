/*
 * Carries out the review actions on a task (rematch, lock, resume, final ignore) and holds the
 * helpers that the other ways of settling a match share. An awaited action checks the task, builds
 * a change, commits it and only then publishes and writes the audit entry; a failed save becomes
 * persistenceFailed. moveToManualReview differs: it updates the task at once and lets the save and
 * the audit run in the store's task scope. After a suspension the task is looked up again, since
 * the list may have changed meanwhile.
 */
#include "store/DeliveryStore.h"

#include "matching/CaseMatchEvaluation.h"
#include "model/ReviewTaskActionError.h"

namespace {

using Case = ReviewTaskActionError::Case;

} // namespace

// The outcome is the caller's to decide; match count and basis are read from the task, so it must
// be passed in its state after the change.
AuditEvent DeliveryStore::caseMatchAuditEvent(const DeliveryTask &task, AuditOutcome outcome)
{
    AuditEvent event = makeTaskAuditEvent(AuditEventKind::caseMatchEvaluated, outcome, task);
    event.matchCount = task.matchedCasePath ? 1 : 0;
    event.matchBasis = task.matchBasis;
    return event;
}

// Derives the outcome from the status: only readyToDownload counts as succeeded. A task with a
// matched folder that is still pending review is recorded as stopped, with a match count of 1.
AuditEvent DeliveryStore::caseMatchAuditEvent(const DeliveryTask &task)
{
    return caseMatchAuditEvent(task, task.status == DeliveryTaskStatus::readyToDownload ? AuditOutcome::succeeded
                                                                                        : AuditOutcome::stopped);
}

// For a folder that was chosen outright, so the outcome is succeeded whatever the task's status. A
// downloaded task would be recorded as stopped by caseMatchAuditEvent.
AuditEvent DeliveryStore::chosenFolderAuditEvent(const DeliveryTask &task, CaseMatchBasis basis)
{
    AuditEvent event = makeTaskAuditEvent(AuditEventKind::caseMatchEvaluated, AuditOutcome::succeeded, task);
    event.matchCount = 1;
    event.matchBasis = basis;
    return event;
}

// Call this after the supplemented fields are in place, since the evaluation reads them from the
// task. The note is written last because it depends on the new status and reason. With the prefix
// "已补充当事人；仍需处理：" and no reason, it reads "已补充当事人；仍需处理：尚未形成唯一匹配。".
void DeliveryStore::rematchSupplementedTask(DeliveryTask &task, const QList<CaseCandidate> &candidates,
                                            bool caseRootReady, const QString &matchedNote, const QString &openPrefix)
{
    task = reevaluateCaseMatch(task, candidates, caseRootReady);
    task.auditNote = task.status == DeliveryTaskStatus::readyToDownload
                         ? matchedNote
                         : openPrefix + task.reviewReason.value_or(QStringLiteral("尚未形成唯一匹配"))
                               + QStringLiteral("。");
}

// Throws unless the task exists, is pending review or ready to download, and is not locked. The
// answer holds only until the caller next suspends.
void DeliveryStore::requireReviewableTask(QUuid taskID) const
{
    if (isBusyWithTasks())
        throw ReviewTaskActionError(Case::busy);
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found
        || (found->status != DeliveryTaskStatus::pendingReview && found->status != DeliveryTaskStatus::readyToDownload))
        throw ReviewTaskActionError(Case::taskNotAvailable);
    if (found->manualReviewLocked)
        throw ReviewTaskActionError(Case::manualReviewLocked);
}

// Saves the change and returns the resulting task, or nothing if the save failed, in which case
// neither afterSave nor the selection change takes place. The change must work on any copy of the
// task and own its captures, as it is applied to the list and again to the local copy.
QCoro::Task<std::optional<DeliveryTask>> DeliveryStore::saveReviewedTask(DeliveryTask found, TaskChange change,
                                                                         std::function<void()> afterSave)
{
    QCoro::Task<std::optional<QString>> committing = commitTasksAfterSave(changingTask(found.id, change));
    const std::optional<QString> failure = co_await whileAlive(std::move(committing));
    if (failure)
        co_return std::nullopt;
    // Runs between the save and publish(), so whatever it alters in the store is part of the same
    // published state.
    if (afterSave)
        afterSave();
    // Brings the local copy up to date as a fallback. If the task is still in the list, the list's
    // version replaces it; if it has gone, the caller still gets the saved result.
    change(found);
    if (const std::optional<DeliveryTask> published = task(found.id))
        found = *published;
    m_selectedTaskID = found.id;
    publish();
    co_return found;
}

// Returns without a message when the task is unknown, is being downloaded, or when an archive run
// or a folder connection check is active. Otherwise it locks the task, and the lock keeps it out
// of supplementing, folder selection and rematching until resumeFromManualReview clears it.
void DeliveryStore::moveToManualReview(const QUuid &taskID, const QString &reason)
{
    if (m_activeArchiveTaskID || m_caseDirectoryConnectionState.kind == ServiceConnectionState::Kind::checking
        || m_activeDownloadTaskID == taskID || downloadState(taskID).kind == CourtDownloadState::Kind::working
        || indexOfTask(taskID) < 0)
        return;
    const TaskChange lock = [reason](DeliveryTask &task) {
        task.status = DeliveryTaskStatus::pendingReview;
        task.reviewReason = reason;
        task.auditNote = QStringLiteral("由用户转入人工处理；未执行下载或归档。");
        task.manualReviewLocked = true;
    };
    // Visible at once; the save and the audit follow on the main thread, owned by the store.
    QCoro::Task<bool> recording = updateTask(taskID, lock);
    const std::optional<DeliveryTask> changed = task(taskID);
    // The lambda captures nothing and receives its data as parameters, because a coroutine keeps
    // its parameters in its own frame while captures would die with the lambda object. The
    // recorded copy is taken before the wait, so the audit entry describes the task as it was
    // locked.
    m_taskScope.start([](DeliveryStore *store, QCoro::Task<bool> saving, DeliveryTask recorded) -> QCoro::Task<> {
        co_await store->whileAlive(std::move(saving));
        co_await store->whileAlive(store->appendAudit(
            makeTaskAuditEvent(AuditEventKind::manualReviewRequired, AuditOutcome::stopped, recorded)));
    }(this, std::move(recording), *changed));
}

// Closes a task for good from pending review, from downloaded, or from the preliminarily ignored
// state. The task stays in the list with status ignored and a time stamp.
QCoro::Task<DeliveryTask> DeliveryStore::finalIgnore(QUuid taskID)
{
    if (isBusyWithTasks() || m_isScanningArchivedSummons)
        throw ReviewTaskActionError(Case::busy);
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found
        || !(found->status == DeliveryTaskStatus::pendingReview || found->status == DeliveryTaskStatus::downloaded
             || found->isPreliminarilyIgnored()))
        throw ReviewTaskActionError(Case::taskNotAvailable);

    // Remembered here because the change overwrites the status before it picks the wording;
    // reading it from the task inside the switch would yield ignored each time.
    const DeliveryTaskStatus previous = found->status;
    // Taken once outside the change, so the stamp does not depend on when the change is applied.
    // It has whole-second precision.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Built before the co_await: GCC 12 destroys a lambda that stands inside a co_await expression twice.
    const TaskListChange ignore = changingTask(taskID, [=](DeliveryTask &task) {
        task.status = DeliveryTaskStatus::ignored;
        task.finalIgnoredAt = QDateTime::fromSecsSinceEpoch(now, QTimeZone::utc());
        task.messageBody.reset();
        task.manualReviewLocked = false;
        task.archiveFailureRetryable.reset();
        task.archiveFailureCategory.reset();
        switch (previous) {
        case DeliveryTaskStatus::pendingReview:
            task.reviewReason = QStringLiteral("用户确认该异常事项无需继续处理");
            task.auditNote = QStringLiteral(
                "用户人工复核后将该异常事项移入最终忽略；未删除短信或本地记录，未执行下载或归档。");
            break;
        case DeliveryTaskStatus::downloaded:
            task.reviewReason = QStringLiteral("用户确认文书已通过其他方式归档或无需继续处理");
            task.auditNote = QStringLiteral("用户已将待归档事项移入忽略目录；暂存文书、短信和本地记录均保留；"
                                            "本应用未再次归档，也未改变案件审理或执行状态。");
            break;
        // A task with one of these states got past the check above only through
        // isPreliminarilyIgnored(), hence the wording about having read the message.
        case DeliveryTaskStatus::readyToDownload:
        case DeliveryTaskStatus::completed:
        case DeliveryTaskStatus::ignored:
            task.reviewReason = QStringLiteral("用户人工复核后确认无需继续处理");
            task.auditNote = QStringLiteral(
                "用户已查看完整短信正文并确认最终忽略；未删除短信或本地任务记录，未生成 PDF、未归档。");
            break;
        }
    });
    QCoro::Task<std::optional<QString>> committing = commitTasksAfterSave(ignore);
    const std::optional<QString> failure = co_await whileAlive(committing);
    if (failure)
        throw ReviewTaskActionError(Case::persistenceFailed);

    // Per-task display state is dropped only once the save has succeeded; after a failure the task
    // is still open and its view stays intact.
    m_messageBodyStates.remove(taskID);
    m_displayedMessageRowIDs.remove(taskID);
    m_archiveStates.insert(taskID, CaseArchiveState::idle());
    publish();
    const DeliveryTask ignored = task(taskID).value_or(*found);
    co_await whileAlive(appendAudit(makeTaskAuditEvent(AuditEventKind::deliveryFinallyIgnored, AuditOutcome::stopped, ignored)));
    co_return ignored;
}

// Only lifts the lock. The status stays pendingReview and no match is evaluated, so the user
// decides on the next step.
QCoro::Task<DeliveryTask> DeliveryStore::resumeFromManualReview(QUuid taskID)
{
    if (isBusyWithTasks() || m_isScanningArchivedSummons)
        throw ReviewTaskActionError(Case::busy);
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found || found->status != DeliveryTaskStatus::pendingReview || !found->manualReviewLocked)
        throw ReviewTaskActionError(Case::taskNotAvailable);

    const TaskListChange resume = changingTask(taskID, [](DeliveryTask &task) {
        task.manualReviewLocked = false;
        task.auditNote = QStringLiteral("用户继续处理此前转入人工处理的事项；尚未下载或归档。");
    });
    QCoro::Task<std::optional<QString>> committing = commitTasksAfterSave(resume);
    const std::optional<QString> failure = co_await whileAlive(committing);
    if (failure)
        throw ReviewTaskActionError(Case::persistenceFailed);

    m_selectedTaskID = taskID;
    publish();
    const DeliveryTask resumed = task(taskID).value_or(*found);
    co_await whileAlive(appendAudit(caseMatchAuditEvent(resumed, AuditOutcome::stopped)));
    co_return resumed;
}

// Rematches against the current index first, which may already settle the task. Only a task that
// is still pending after that gets its own evaluation and save.
QCoro::Task<DeliveryTask> DeliveryStore::rematchReviewTask(QUuid taskID)
{
    requireReviewableTask(taskID);

    if (m_caseRootURL)
        co_await whileAlive(rematchWithCurrentIndex());

    // Read again because the wait above may have changed or removed the task; the check at the
    // start no longer vouches for it.
    const std::optional<DeliveryTask> current = task(taskID);
    if (!current)
        throw ReviewTaskActionError(Case::taskNotAvailable);
    // The index run has already settled this task, so nothing more is saved here; it is selected
    // and the success is recorded.
    if (current->status == DeliveryTaskStatus::readyToDownload) {
        m_selectedTaskID = taskID;
        publish();
        co_await whileAlive(appendAudit(caseMatchAuditEvent(*current, AuditOutcome::succeeded)));
        co_return *current;
    }
    if (current->status != DeliveryTaskStatus::pendingReview)
        throw ReviewTaskActionError(Case::taskNotAvailable);

    // Copied after the index rematch, so the decision uses the candidates as they stand now.
    const QList<CaseCandidate> candidates = m_caseCandidates;
    const bool caseRootReady = m_settings.caseDirectoryAccessEnabled;
    const TaskListChange decide = changingTask(taskID, [candidates, caseRootReady](DeliveryTask &task) {
        task = reevaluateCaseMatch(task, candidates, caseRootReady);
        // The wording follows the matched folder and not the status, unlike in
        // rematchSupplementedTask.
        task.auditNote = task.matchedCasePath
                             ? QStringLiteral("用户触发重新匹配后形成唯一案件关联；尚未下载或归档。")
                             : QStringLiteral("用户触发重新匹配；仍未唯一关联，法院链接可安全下载：")
                                   + task.reviewReason.value_or(QStringLiteral("尚未形成唯一匹配"))
                                   + QStringLiteral("。");
    });
    QCoro::Task<std::optional<QString>> committing = commitTasksAfterSave(decide);
    const std::optional<QString> failure = co_await whileAlive(committing);
    if (failure)
        throw ReviewTaskActionError(Case::persistenceFailed);

    m_selectedTaskID = taskID;
    publish();
    const DeliveryTask decided = task(taskID).value_or(*current);
    co_await whileAlive(appendAudit(caseMatchAuditEvent(decided)));
    co_return decided;
}

// Evaluates the match afresh without changing the task. A unique match gives a list of one, an
// ambiguous one gives the folders in question, and no match gives an empty list.
QList<CaseCandidate> DeliveryStore::caseCandidates(const DeliveryTask &task) const
{
    const CaseMatchEvaluation evaluation =
        CaseMatchEvaluation::evaluate(task.caseNumber, task.partyNames.value_or(QStringList()), m_caseCandidates);
    switch (evaluation.result.kind) {
    case CaseMatchResult::Kind::unique:
        return {evaluation.result.candidate};
    case CaseMatchResult::Kind::none:
        return {};
    case CaseMatchResult::Kind::ambiguous:
        return evaluation.result.candidates;
    }
    // Each kind returns above. A new kind needs its own case, since reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}
