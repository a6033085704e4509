/*
 * Brings saved tasks up to date with their messages read again, and decides anew about those held
 * for review. The overload taking records parses them into a hash by message ID and passes it to
 * the other, which runs backfillTask on each task. backfillTask merges fields into a copy, sorts
 * the result into one Outcome, and only then sets status and notes. All input comes through the
 * arguments, so the same call can be repeated on a newer list.
 */
#include "store/DeliveryStore.h"

#include "intake/CourtMessageParser.h"
#include "intake/TextDeliveryClassifier.h"

namespace {

// Covers exactly the six fields the backfill may write, so a difference means the message added or
// removed something. Status and notes are left out.
bool messageFieldsDiffer(const DeliveryTask &first, const DeliveryTask &second)
{
    return first.courtName != second.courtName || first.caseNumber != second.caseNumber
           || first.partyNames != second.partyNames || first.originalURL != second.originalURL
           || first.messageBody != second.messageBody || first.messageDocumentTitle != second.messageDocumentTitle;
}

// A review task that the automatic flow stopped because its message seemed to carry no link.
bool stoppedForWantOfLink(const DeliveryTask &task)
{
    if (task.status != DeliveryTaskStatus::pendingReview || task.hasDocumentSource())
        return false;
    // The stop is recognised only by wording stored with the task. If these phrases or the notes
    // that contain them are reworded, saved tasks no longer match.
    if (task.auditNote.contains(QStringLiteral("未执行下载或归档"))
        || task.auditNote.contains(QStringLiteral("自动流程已停止")))
        return true;
    return task.reviewReason
           && (task.reviewReason->contains(QStringLiteral("缺少送达链接"))
               || task.reviewReason->contains(QStringLiteral("未识别到可用的法院送达链接")));
}

// A body-only notice that was downloaded (its body rendered into a PDF) or archived since.
bool hasRenderedItsBody(const DeliveryTask &task)
{
    return task.status == DeliveryTaskStatus::downloaded || task.status == DeliveryTaskStatus::completed;
}

} // namespace

TaskReconciliation DeliveryStore::reconcileExistingTasks(const QList<DeliveryTask> &tasks,
                                                         const QList<RawMessageRecord> &records,
                                                         const QList<CaseCandidate> &candidates, bool caseRootReady)
{
    QHash<qint64, ParsedCourtMessage> parsed;
    for (const RawMessageRecord &record : records) {
        // A record that does not parse gets no entry, and its task then passes through unchanged.
        // For a repeated message ID the last record wins.
        if (const std::optional<ParsedCourtMessage> message = CourtMessageParser::parse(
                record.messageID, record.receivedAt, record.sender, record.text, record.attributedBody))
            parsed.insert(record.messageID, *message);
    }
    return reconcileExistingTasks(tasks, parsed, candidates, caseRootReady);
}

// Returns one task for each given task, in the same order; resolvedTaskIDs names those reported as
// having left review.
TaskReconciliation DeliveryStore::reconcileExistingTasks(const QList<DeliveryTask> &tasks,
                                                         const QHash<qint64, ParsedCourtMessage> &parsed,
                                                         const QList<CaseCandidate> &candidates, bool caseRootReady)
{
    TaskReconciliation reconciliation;
    reconciliation.tasks.reserve(tasks.size());
    for (const DeliveryTask &task : tasks) {
        const Backfill backfill = backfillTask(task, parsed, candidates, caseRootReady);
        reconciliation.tasks.append(backfill.task);
        if (backfill.leftReview)
            reconciliation.resolvedTaskIDs.append(task.id);
    }
    return reconciliation;
}

DeliveryStore::Backfill DeliveryStore::backfillTask(const DeliveryTask &task,
                                                    const QHash<qint64, ParsedCourtMessage> &parsed,
                                                    const QList<CaseCandidate> &candidates, bool caseRootReady)
{
    // The lookup guard matters: a missing ID would yield an empty message below, which reads like
    // one without a link and could move the task to ignored.
    if (task.status == DeliveryTaskStatus::ignored || task.manualReviewLocked || !parsed.contains(task.messageID))
        return {task, false};
    const ParsedCourtMessage &message = parsed[task.messageID];

    DeliveryTask copy = task;
    // Court name and case number only fill gaps; a saved value is never overwritten.
    if (!copy.courtName)
        copy.courtName = message.courtName;
    if (!copy.caseNumber)
        copy.caseNumber = message.caseNumber;
    // Party names, in contrast, follow the message: saved [A] with [A, B] in the message becomes
    // [A, B], while an empty list in the message keeps [A].
    if (!message.partyNames.isEmpty() && message.partyNames != task.partyNames.value_or(QStringList()))
        copy.partyNames = message.partyNames;
    // A link and a message body exclude each other. Dropping a leftover body counts as a change
    // below.
    if (copy.originalURL) {
        copy.messageBody.reset();
        copy.messageDocumentTitle.reset();
    } else {
        copy.originalURL = message.originalURL;
        if (copy.originalURL) {
            copy.messageBody.reset();
            copy.messageDocumentTitle.reset();
        } else if (!hasRenderedItsBody(task)) {
            // Once downloaded, the generated PDF carries the text: the body was cleared on purpose.
            if (const std::optional<QString> title = TextDeliveryClassifier::documentTitle(message.body)) {
                copy.messageDocumentTitle = title;
                copy.messageBody = message.body;
            }
        }
    }

    const bool changed = messageFieldsDiffer(copy, task);
    // Judged on the copy, after the merge: a link recovered just now shows up as changed instead.
    const bool stopped = stoppedForWantOfLink(copy);
    const bool bodyNoticeFound = copy.hasDocumentSource() && copy.hasMessageDocumentTitle()
                                 && copy.status == DeliveryTaskStatus::pendingReview;

    enum class Outcome { unchanged, filled, ignore, body, redecide };
    Outcome outcome = Outcome::unchanged;
    // A task in review that did not come from pasted text is ignored when it still has no document
    // source, even if nothing changed. Pasted text goes through the branches below and is never
    // ignored here.
    if (copy.status == DeliveryTaskStatus::pendingReview && copy.source != DeliveryTaskSource::pastedText) {
        if (bodyNoticeFound)
            outcome = Outcome::body;
        else if (copy.hasDocumentSource())
            outcome = changed || stopped ? Outcome::redecide : Outcome::unchanged;
        else
            outcome = Outcome::ignore;
    } else if (!changed && !stopped) {
        outcome = bodyNoticeFound ? Outcome::body : Outcome::unchanged;
    } else if (bodyNoticeFound) {
        outcome = Outcome::body;
    } else if (copy.status == DeliveryTaskStatus::pendingReview
               || (copy.status == DeliveryTaskStatus::readyToDownload && !copy.matchedCasePath)) {
        // New fields may now lead to a case, so the match is made again. A task ready to download
        // that already has a case path keeps it and only gets its fields filled.
        outcome = Outcome::redecide;
    } else {
        outcome = Outcome::filled;
    }

    switch (outcome) {
    case Outcome::unchanged:
        return {task, false};
    case Outcome::filled:
        return {copy, false};
    case Outcome::ignore:
        // Later runs skip the task at the guard on top. It is still reported as having left
        // review, so a caller must look at the status to tell ignored from resolved.
        copy.status = DeliveryTaskStatus::ignored;
        copy.reviewReason = QStringLiteral("短信原文中未识别到可用的法院送达链接");
        copy.auditNote =
            QStringLiteral("同步重读原始短信：确认无可用送达链接，已自动移入忽略目录；无文书下载，未归档。");
        return {copy, true};
    case Outcome::body:
        copy.status = DeliveryTaskStatus::pendingReview;
        applyCaseMatchDecision(copy, candidates, caseRootReady, false);
        // Set after the match decision, since the wording depends on matchedCasePath.
        copy.auditNote =
            copy.matchedCasePath
                ? QStringLiteral("同步重读原始短信：识别到正文型法院送达，等待生成完整短信 PDF 并归档到唯一案件目录。")
                : QStringLiteral("同步重读原始短信：识别到正文型法院送达，将先生成完整短信 PDF；案件归档仍待核对。");
        return {copy, true};
    case Outcome::redecide: {
        DeliveryTask decided = reevaluateCaseMatch(copy, candidates, caseRootReady);
        if (decided.hasDocumentSource()) {
            // Tests the task as it was saved, because the copy may have gained its link in this
            // very call.
            if (!task.originalURL)
                decided.auditNote = QStringLiteral(
                    "同步重读原始短信后恢复法院送达链接；文书将先安全下载到暂存区，案件关联仅决定后续归档。");
            else
                decided.auditNote =
                    decided.matchedCasePath
                        ? QStringLiteral("同步回填短信信息后形成唯一案件匹配；尚未下载或归档。")
                        : QStringLiteral("同步回填短信信息后仍未形成唯一案件匹配；已识别链接的文书仍会先安全下载。");
        } else {
            decided.reviewReason =
                caseRootReady
                    ? QStringLiteral("短信原文中未识别到可用的法院送达链接（该通知无文书可下载）")
                    : QStringLiteral(
                          "尚未选择或索引案件根目录，且短信原文中未识别到可用的法院送达链接（该通知无文书可下载）");
            decided.auditNote =
                QStringLiteral("同步重读原始短信：原文无可用送达链接，无文书可下载；案件关联信息保留待核，未归档。");
        }
        // Compares the saved status with the decided one: pendingReview to readyToDownload counts,
        // but a task that was readyToDownload all along does not.
        const bool leftReview = task.status == DeliveryTaskStatus::pendingReview
                                && decided.status != DeliveryTaskStatus::pendingReview;
        return {decided, leftReview};
    }
    }
    // Each Outcome returns inside the switch. A new value needs its own returning case, as
    // reaching this line is undefined behaviour.
    Q_UNREACHABLE();
}
