/*
 * Turns court message text pasted by the user into a new task, or uses it to fill gaps in a task
 * under review. An import first looks for an existing task with the same text identity or the same
 * link and selects that one instead of adding a second. A supplement merges the parsed fields with
 * the task's own, refuses text that changes nothing and then evaluates the case match again. Both
 * save before they publish a change, and write their audit entry last.
 */
#include "store/DeliveryStore.h"

#include "intake/CourtMessageParser.h"
#include "intake/TextDeliveryClassifier.h"
#include "matching/PastedMessageIdentity.h"
#include "model/PastedMessageImportError.h"
#include "platform/core/TextRules.h"

#include <algorithm>

namespace {

using Case = PastedMessageImportError::Case;

// Pasted text brings no sender of its own, so import and supplement both hand this value to the
// code that expects one.
const QString courtSender = QStringLiteral("12368");

AuditEvent pastedEvent(const DeliveryTask &task, AuditOutcome outcome)
{
    return DeliveryStore::makeTaskAuditEvent(AuditEventKind::pastedMessageImported, outcome, task);
}

// What a supplement would make of a task's parsed fields.
struct MergedMessage {
    std::optional<QString> courtName {};
    std::optional<QString> caseNumber {};
    std::optional<QStringList> partyNames {};
    std::optional<QString> originalURL {};
    std::optional<QString> messageBody {};
    std::optional<QString> messageDocumentTitle {};

    // Comparing all fields is how a supplement finds out whether the pasted text changed anything.
    bool operator==(const MergedMessage &) const = default;
};

MergedMessage currentMessage(const DeliveryTask &task)
{
    // The values are positional and must follow the field order of MergedMessage. Several fields
    // share a type, so a swapped pair would still compile and spoil the comparison.
    return {task.courtName, task.caseNumber, task.partyNames, task.originalURL, task.messageBody,
            task.messageDocumentTitle};
}

// A parsed value wins, and a value the text lacks keeps what the task had. Text that yields only a
// case number therefore leaves court, parties and link as they were. An empty list of parsed names
// counts as lacking.
MergedMessage merge(const ParsedCourtMessage &parsed, const DeliveryTask &task)
{
    MergedMessage merged{
        .courtName = parsed.courtName ? parsed.courtName : task.courtName,
        .caseNumber = parsed.caseNumber ? parsed.caseNumber : task.caseNumber,
        .partyNames = parsed.partyNames.isEmpty() ? task.partyNames : std::optional(parsed.partyNames),
        .originalURL = parsed.originalURL ? parsed.originalURL : task.originalURL,
        .messageBody = task.messageBody,
        .messageDocumentTitle = task.messageDocumentTitle,
    };
    // The pasted body can serve as the document itself only if neither side has a link and the
    // classifier finds a document title in it. Body and title are set together, so they describe
    // the same text.
    if (!parsed.originalURL && !task.originalURL) {
        if (const std::optional<QString> title = TextDeliveryClassifier::documentTitle(parsed.body)) {
            merged.messageBody = parsed.body;
            merged.messageDocumentTitle = title;
        }
    }
    return merged;
}

} // namespace

// Creates a task from pasted text by sending it through the same batch code as synced messages. If
// the delivery is already known, the result names the existing task with wasDuplicate set, and no
// task is saved.
QCoro::Task<PastedMessageImportResult> DeliveryStore::importPastedMessage(QString text, QDateTime receivedAt)
{
    const QString collapsed = TextRules::collapsedWhitespace(text);
    if (collapsed.isEmpty())
        throw PastedMessageImportError(Case::emptyText);
    if (isBusyWithTasks())
        throw PastedMessageImportError(Case::busy);

    // The identity comes from the text with its whitespace collapsed, so pasting the same message
    // with other line breaks finds the same task. The record below keeps the text as it was
    // pasted.
    const qint64 messageID = PastedMessageIdentity::messageID(collapsed);
    std::optional<DeliveryTask> duplicate;
    for (const DeliveryTask &task : std::as_const(m_tasks)) {
        if (task.messageID == messageID) {
            duplicate = task;
            break;
        }
    }

    // When the duplicate branch below is reached, exactly one of duplicate and imported is set,
    // which is what makes the later dereference of imported valid.
    std::optional<DeliveryTask> imported;
    if (!duplicate) {
        const RawMessageRecord record{.messageID = messageID, .receivedAt = receivedAt, .sender = courtSender,
                                      .text = text};
        QSet<qint64> knownMessageIDs;
        for (const DeliveryTask &task : std::as_const(m_tasks))
            knownMessageIDs.insert(task.messageID);
        const DeliverySyncBatch batch = makeSyncBatch({record}, m_caseCandidates,
                                                      m_settings.caseDirectoryAccessEnabled, knownMessageIDs, false);
        if (batch.importedTasks.isEmpty())
            throw PastedMessageImportError(Case::persistenceFailed);
        // One record went in, so the first imported task is the one for this text.
        DeliveryTask task = batch.importedTasks.first();
        task.source = DeliveryTaskSource::pastedText;
        // A pasted task has no Messages row to read its text from again.
        task.sourceMessageBody = TextRules::trimmed(
            CourtMessageParser::isReadableCourtText(text) ? CourtMessageParser::normalizeBody(text) : QString());
        // Rewords the note written for synced messages. The replacement depends on that exact
        // wording and leaves a note without it unchanged.
        task.auditNote.replace(QStringLiteral("同步导入"), QStringLiteral("粘贴导入"));
        // A second duplicate check, because messages with different wording can carry the same
        // link. On a hit the freshly built task is dropped and the existing one is selected.
        if (task.originalURL) {
            for (const DeliveryTask &existing : std::as_const(m_tasks)) {
                if (existing.originalURL == task.originalURL) {
                    duplicate = existing;
                    break;
                }
            }
        }
        if (!duplicate)
            imported = task;
    }

    // The audit outcome is stopped because nothing was imported, but the existing task is still
    // brought into view.
    if (duplicate) {
        m_selectedTaskID = duplicate->id;
        publish();
        co_await whileAlive(appendAudit(pastedEvent(*duplicate, AuditOutcome::stopped)));
        co_return PastedMessageImportResult{.taskID = duplicate->id, .status = duplicate->status, .wasDuplicate = true};
    }

    const DeliveryTask added = *imported;
    const TaskListChange adding = [added](QList<DeliveryTask> &tasks) {
        // Makes the change repeatable: a list that already holds this task id is left as it is.
        const bool present = std::any_of(tasks.cbegin(), tasks.cend(),
                                         [&](const DeliveryTask &task) { return task.id == added.id; });
        if (!present)
            tasks.append(added);
    };
    QCoro::Task<std::optional<QString>> committing = commitTasksAfterSave(adding);
    const std::optional<QString> failure = co_await whileAlive(committing);
    if (failure)
        throw PastedMessageImportError(Case::persistenceFailed);

    // The selection moves only after the save, so a failed import leaves the user's previous
    // selection in place.
    m_selectedTaskID = added.id;
    publish();
    AuditEvent event = pastedEvent(
        added, added.status == DeliveryTaskStatus::readyToDownload ? AuditOutcome::succeeded : AuditOutcome::stopped);
    // The count is derived from the matched folder: 1 if the import found one, otherwise 0.
    event.matchCount = added.matchedCasePath ? 1 : 0;
    event.matchBasis = added.matchBasis;
    co_await whileAlive(appendAudit(event));
    co_return PastedMessageImportResult{.taskID = added.id, .status = added.status, .wasDuplicate = false};
}

// Works only on a task that is pending review and not locked. Text that cannot be parsed and text
// that repeats known values both end as noNewInformation, with nothing saved.
QCoro::Task<PastedMessageImportResult> DeliveryStore::supplementReviewTaskMessage(QUuid taskID, QString text)
{
    if (TextRules::collapsedWhitespace(text).isEmpty())
        throw PastedMessageImportError(Case::emptyText);
    if (isBusyWithTasks())
        throw PastedMessageImportError(Case::busy);

    const std::optional<DeliveryTask> found = task(taskID);
    if (!found || found->status != DeliveryTaskStatus::pendingReview || found->manualReviewLocked)
        throw PastedMessageImportError(Case::reviewTaskNotAvailable);
    // Parses under the task's own message ID and time of receipt, because the text completes that
    // message instead of starting a new one.
    const std::optional<ParsedCourtMessage> parsed =
        CourtMessageParser::parse(found->messageID, found->receivedAt, courtSender, text, std::nullopt);
    if (!parsed)
        throw PastedMessageImportError(Case::noNewInformation);

    const MergedMessage merged = merge(*parsed, *found);
    if (merged == currentMessage(*found))
        throw PastedMessageImportError(Case::noNewInformation);
    // Two tasks without a link would compare as equal, so the search runs only when there is one.
    // The task itself is skipped, since its own unchanged link would match. Unlike an import, a
    // link held by another task is an error here.
    if (merged.originalURL) {
        for (const DeliveryTask &other : std::as_const(m_tasks)) {
            if (other.id != taskID && other.originalURL == merged.originalURL)
                throw PastedMessageImportError(Case::duplicateDelivery);
        }
    }

    const QString sourceBody = parsed->body;
    const QList<CaseCandidate> candidates = m_caseCandidates;
    const bool caseRootReady = m_settings.caseDirectoryAccessEnabled;
    // Everything is captured by value, because the change is also applied after a suspension. The
    // merged fields must be assigned before the rematch, which would otherwise judge the old case
    // number and names.
    const TaskChange supplement = [=](DeliveryTask &task) {
        task.courtName = merged.courtName;
        task.caseNumber = merged.caseNumber;
        task.partyNames = merged.partyNames;
        task.originalURL = merged.originalURL;
        task.sourceMessageBody = sourceBody;
        // A link replaces a body-only notice.
        task.messageBody = merged.originalURL ? std::nullopt : merged.messageBody;
        task.messageDocumentTitle = merged.originalURL ? std::nullopt : merged.messageDocumentTitle;
        rematchSupplementedTask(task, candidates, caseRootReady,
                                QStringLiteral("人工补充短信后形成唯一案件匹配；尚未下载或归档。"),
                                QStringLiteral("已补充短信信息；仍需处理："));
    };
    QCoro::Task<std::optional<DeliveryTask>> saving = saveReviewedTask(*found, supplement);
    const std::optional<DeliveryTask> supplemented = co_await whileAlive(std::move(saving));
    if (!supplemented)
        throw PastedMessageImportError(Case::persistenceFailed);
    co_await whileAlive(appendAudit(caseMatchAuditEvent(*supplemented)));
    co_return PastedMessageImportResult{.taskID = taskID, .status = supplemented->status, .wasDuplicate = false};
}
