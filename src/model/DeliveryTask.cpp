/*
 * Answers questions about a delivery task from its stored fields, and converts single tasks and
 * whole lists to and from JSON. List encoding hands each task to its own writer, which in turn
 * lets the nested records write themselves; decoding runs the same way back, with the index of
 * each task carried in the path for error messages. Statuses are translated while reading, so the
 * rest of the code sees only current ones.
 */
#include "DeliveryTask.h"

#include "model/JsonTree.h"
#include "model/JsonReader.h"
#include "model/JsonWriter.h"
#include "platform/core/TextRules.h"

#include <algorithm>

namespace {

// Tests for presence first, because dereferencing an empty optional is undefined behaviour.
bool isPresentAndNotBlank(const std::optional<QString> &text)
{
    return text && !TextRules::isBlank(*text);
}

// Older files hold statuses from before review was one state; they all mean the task needs the user.
DeliveryTaskStatus statusFrom(const QString &raw, const JsonPath &path)
{
    // Current names are tried first, so the legacy list matters only for names the enum does not
    // know.
    if (const std::optional<DeliveryTaskStatus> status = fromRawValue<DeliveryTaskStatus>(raw))
        return *status;
    static const QStringList legacy{QStringLiteral("discovered"), QStringLiteral("parsed"), QStringLiteral("matched"),
                                    QStringLiteral("failed")};
    // A stored "parsed" is loaded as pending review, and the next save writes the current status
    // in its place, so the old name does not survive a round trip.
    if (legacy.contains(raw))
        return DeliveryTaskStatus::pendingReview;
    // The description becomes the whole message, so the user sees the unknown status itself; the
    // path remains available on the error.
    throw DecodingError(DecodingError::Case::dataCorrupted, path.text(), QStringLiteral("未知送达任务状态：") + raw);
}

} // namespace

bool DeliveryTask::hasMessageDocumentTitle() const
{
    return isPresentAndNotBlank(messageDocumentTitle);
}

// A link is enough by itself. Without one, the document must come from the message, which takes
// both a title and a body: a title with a blank body does not count.
bool DeliveryTask::hasDocumentSource() const
{
    if (isPresentAndNotBlank(originalURL))
        return true;
    return hasMessageDocumentTitle() && isPresentAndNotBlank(messageBody);
}

// An ignored task is preliminary until `finalIgnoredAt` is set, so this test and the final one can
// never both hold. A task merged into another message fails both, even though its status is
// ignored.
bool DeliveryTask::isPreliminarilyIgnored() const
{
    return status == DeliveryTaskStatus::ignored && !finalIgnoredAt && !mergedIntoMessageID;
}

bool DeliveryTask::isFinallyIgnored() const
{
    return status == DeliveryTaskStatus::ignored && finalIgnoredAt && !mergedIntoMessageID;
}

// Gives the message IDs behind the task in ascending order, each once. A messageID of 12 with
// multipart IDs 15, 12 and 0 yields 12 and 15. The result is empty when no ID is positive.
QList<qint64> DeliveryTask::sourceMessageIDs() const
{
    // The braces make a list with one element; parentheses would take the ID as a size.
    QList<qint64> identifiers{messageID};
    if (multipartMessageIDs)
        identifiers.append(*multipartMessageIDs);
    identifiers.removeIf([](qint64 identifier) { return identifier <= 0; });
    // Sorting has to come first, because std::unique drops only neighbouring equal values.
    std::sort(identifiers.begin(), identifiers.end());
    // std::unique moves the kept values to the front and returns their end; erase then cuts off
    // the leftovers.
    identifiers.erase(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());
    return identifiers;
}

// The order of these calls is kept by hand, so a new field goes in at its sorted place, and also
// into `fromJson` under the same key.
void DeliveryTask::writeJson(JsonWriter &writer) const
{
    // Keys in sorted order, as the file holds them.
    writer.insert("archiveAuditComplete", archiveAuditComplete);
    writer.insert("archiveDirectoryBookmarkData", archiveDirectoryBookmarkData);
    // List fields pass the element type's own writer, so the layout of a nested record is changed
    // in that type, not here.
    writer.insertList("archiveDirectoryRecords", archiveDirectoryRecords, &CaseArchiveDirectoryRecord::writeJson);
    writer.insert("archiveFailureCategory", archiveFailureCategory);
    writer.insert("archiveFailureRetryable", archiveFailureRetryable);
    writer.insertList("archiveSourceDocuments", archiveSourceDocuments, &DeliveryDocument::writeJson);
    writer.insert("auditNote", auditNote);
    writer.insert("caseNumber", caseNumber);
    writer.insert("courtName", courtName);
    writer.insertList("documents", documents, &DeliveryDocument::writeJson);
    writer.insert("downloadFailureDetail", downloadFailureDetail);
    writer.insert("downloadFailureRetryable", downloadFailureRetryable);
    writer.insertList("filedDocuments", filedDocuments, &DeliveryDocument::writeJson);
    writer.insert("finalIgnoredAt", finalIgnoredAt);
    writer.insertList("hearingCalendarRecords", hearingCalendarRecords, &HearingCalendarRecord::writeJson);
    writer.insert("id", id);
    writer.insert("manualReviewLocked", manualReviewLocked);
    writer.insert("matchBasis", matchBasis);
    writer.insert("matchedCasePath", matchedCasePath);
    writer.insert("matchedPartyNames", matchedPartyNames);
    writer.insert("mergedIntoMessageID", mergedIntoMessageID);
    writer.insert("messageBody", messageBody);
    writer.insert("messageDocumentRescanDetectedAt", messageDocumentRescanDetectedAt);
    writer.insert("messageDocumentTitle", messageDocumentTitle);
    writer.insert("messageID", messageID);
    writer.insert("multipartMessageIDs", multipartMessageIDs);
    writer.insert("originalURL", originalURL);
    writer.insert("partyNames", partyNames);
    writer.insertList("pendingArchiveAuditEvents", pendingArchiveAuditEvents, &AuditEvent::writeJson);
    writer.insert("receivedAt", receivedAt);
    writer.insert("reviewReason", reviewReason);
    writer.insert("sender", sender);
    writer.insert("source", source);
    writer.insert("sourceMessageBody", sourceMessageBody);
    writer.insert("status", status);
    writer.insertList("summons", summons, &CourtSummonsInformation::writeJson);
}

// The fields read without an optional call are required: id, messageID, receivedAt, sender,
// status, documents, auditNote and manualReviewLocked. A field added later should be read as
// optional, or files saved before it existed can no longer be loaded.
DeliveryTask DeliveryTask::fromJson(const JsonValue &value, const JsonPath &codingPath)
{
    const JsonReader reader(value, codingPath);
    // The initialisers must keep the declaration order of the struct and are evaluated in that
    // order. The status takes a detour through `statusFrom`, with its own path passed along so
    // that an error can name the field.
    return DeliveryTask{
        .id = reader.uuid(QStringLiteral("id")),
        .messageID = reader.int64(QStringLiteral("messageID")),
        .receivedAt = reader.date(QStringLiteral("receivedAt")),
        .sender = reader.string(QStringLiteral("sender")),
        .courtName = reader.optionalString(QStringLiteral("courtName")),
        .caseNumber = reader.optionalString(QStringLiteral("caseNumber")),
        .partyNames = reader.optionalStringList(QStringLiteral("partyNames")),
        .originalURL = reader.optionalString(QStringLiteral("originalURL")),
        .sourceMessageBody = reader.optionalString(QStringLiteral("sourceMessageBody")),
        .messageBody = reader.optionalString(QStringLiteral("messageBody")),
        .messageDocumentTitle = reader.optionalString(QStringLiteral("messageDocumentTitle")),
        .messageDocumentRescanDetectedAt = reader.optionalDate(QStringLiteral("messageDocumentRescanDetectedAt")),
        .finalIgnoredAt = reader.optionalDate(QStringLiteral("finalIgnoredAt")),
        .multipartMessageIDs = reader.optionalInt64List(QStringLiteral("multipartMessageIDs")),
        .mergedIntoMessageID = reader.optionalInt64(QStringLiteral("mergedIntoMessageID")),
        .status = statusFrom(reader.string(QStringLiteral("status")), reader.path().key(u"status")),
        .matchedCasePath = reader.optionalString(QStringLiteral("matchedCasePath")),
        .archiveDirectoryBookmarkData = reader.optionalBase64(QStringLiteral("archiveDirectoryBookmarkData")),
        .matchBasis = reader.optionalRawEnum<CaseMatchBasis>(QStringLiteral("matchBasis")),
        .matchedPartyNames = reader.optionalStringList(QStringLiteral("matchedPartyNames")),
        .reviewReason = reader.optionalString(QStringLiteral("reviewReason")),
        .documents = reader.list(QStringLiteral("documents"), &DeliveryDocument::fromJson),
        .archiveSourceDocuments = reader.optionalList(QStringLiteral("archiveSourceDocuments"), &DeliveryDocument::fromJson),
        .filedDocuments = reader.optionalList(QStringLiteral("filedDocuments"), &DeliveryDocument::fromJson),
        .archiveDirectoryRecords
        = reader.optionalList(QStringLiteral("archiveDirectoryRecords"), &CaseArchiveDirectoryRecord::fromJson),
        .auditNote = reader.string(QStringLiteral("auditNote")),
        .manualReviewLocked = reader.boolean(QStringLiteral("manualReviewLocked")),
        .archiveFailureRetryable = reader.optionalBoolean(QStringLiteral("archiveFailureRetryable")),
        .archiveFailureCategory = reader.optionalRawEnum<CaseArchiveFailureCategory>(QStringLiteral("archiveFailureCategory")),
        .archiveAuditComplete = reader.optionalBoolean(QStringLiteral("archiveAuditComplete")),
        .pendingArchiveAuditEvents = reader.optionalList(QStringLiteral("pendingArchiveAuditEvents"), &AuditEvent::fromJson),
        .source = reader.optionalRawEnum<DeliveryTaskSource>(QStringLiteral("source")),
        .summons = reader.optionalList(QStringLiteral("summons"), &CourtSummonsInformation::fromJson),
        .hearingCalendarRecords
        = reader.optionalList(QStringLiteral("hearingCalendarRecords"), &HearingCalendarRecord::fromJson),
        .downloadFailureDetail = reader.optionalString(QStringLiteral("downloadFailureDetail")),
        .downloadFailureRetryable = reader.optionalBoolean(QStringLiteral("downloadFailureRetryable")),
    };
}

QByteArray DeliveryTask::encodeList(const QList<DeliveryTask> &tasks)
{
    return JsonWriter::array(tasks, &DeliveryTask::writeJson, JsonWriter::Layout::indented);
}

// Uses the same element writer and indented layout as the overload that returns the bytes, but
// delivers them to `take`; keep the two in step.
void DeliveryTask::encodeList(const QList<DeliveryTask> &tasks, const std::function<void(const QByteArray &)> &take)
{
    JsonWriter::array(tasks, &DeliveryTask::writeJson, JsonWriter::Layout::indented, take);
}

QList<DeliveryTask> DeliveryTask::decodeList(const QByteArray &bytes)
{
    // The empty path stands for the top of the file. Each task gets a path extended by its index,
    // so an error in the fourth task carries index 3.
    const JsonPath top;
    return JsonTree::mapElements<DeliveryTask>(bytes, [&top](const JsonValue &element, qsizetype index) {
        return DeliveryTask::fromJson(element, top.index(index));
    });
}

// Differs from the overload above only in getting its input through `readAt` instead of one byte
// array; elements are decoded the same way, so a change to one belongs in both.
QList<DeliveryTask> DeliveryTask::decodeList(const JsonTree::ReadAt &readAt)
{
    const JsonPath top;
    return JsonTree::mapElements<DeliveryTask>(readAt, [&top](const JsonValue &element, qsizetype index) {
        return DeliveryTask::fromJson(element, top.index(index));
    });
}
