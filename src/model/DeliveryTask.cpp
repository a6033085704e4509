#include "DeliveryTask.h"

#include "model/JsonDocuments.h"
#include "model/JsonReader.h"
#include "model/JsonWriter.h"
#include "platform/core/TextRules.h"

#include <algorithm>

namespace {

bool isPresentAndNotBlank(const std::optional<QString> &text)
{
    return text && !TextRules::isBlank(*text);
}

// Older files hold statuses from before review was one state; they all mean the task needs the user.
DeliveryTaskStatus statusFrom(const QString &raw, const QString &path)
{
    if (const std::optional<DeliveryTaskStatus> status = fromRawValue<DeliveryTaskStatus>(raw))
        return *status;
    static const QStringList legacy{QStringLiteral("discovered"), QStringLiteral("parsed"), QStringLiteral("matched"),
                                    QStringLiteral("failed")};
    if (legacy.contains(raw))
        return DeliveryTaskStatus::pendingReview;
    throw DecodingError(DecodingError::Case::dataCorrupted, path, QStringLiteral("未知送达任务状态：") + raw);
}

} // namespace

bool DeliveryTask::hasMessageDocumentTitle() const
{
    return isPresentAndNotBlank(messageDocumentTitle);
}

bool DeliveryTask::hasDocumentSource() const
{
    if (isPresentAndNotBlank(originalURL))
        return true;
    return hasMessageDocumentTitle() && isPresentAndNotBlank(messageBody);
}

bool DeliveryTask::isPreliminarilyIgnored() const
{
    return status == DeliveryTaskStatus::ignored && !finalIgnoredAt && !mergedIntoMessageID;
}

bool DeliveryTask::isFinallyIgnored() const
{
    return status == DeliveryTaskStatus::ignored && finalIgnoredAt && !mergedIntoMessageID;
}

QList<qint64> DeliveryTask::sourceMessageIDs() const
{
    QList<qint64> identifiers{messageID};
    if (multipartMessageIDs)
        identifiers.append(*multipartMessageIDs);
    identifiers.removeIf([](qint64 identifier) { return identifier <= 0; });
    std::sort(identifiers.begin(), identifiers.end());
    identifiers.erase(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());
    return identifiers;
}

QJsonObject DeliveryTask::toJson() const
{
    JsonWriter writer;
    writer.insert(QStringLiteral("id"), id);
    writer.insert(QStringLiteral("messageID"), messageID);
    writer.insert(QStringLiteral("receivedAt"), receivedAt);
    writer.insert(QStringLiteral("sender"), sender);
    writer.insert(QStringLiteral("courtName"), courtName);
    writer.insert(QStringLiteral("caseNumber"), caseNumber);
    writer.insert(QStringLiteral("partyNames"), partyNames);
    writer.insert(QStringLiteral("originalURL"), originalURL);
    writer.insert(QStringLiteral("sourceMessageBody"), sourceMessageBody);
    writer.insert(QStringLiteral("messageBody"), messageBody);
    writer.insert(QStringLiteral("messageDocumentTitle"), messageDocumentTitle);
    writer.insert(QStringLiteral("messageDocumentRescanDetectedAt"), messageDocumentRescanDetectedAt);
    writer.insert(QStringLiteral("finalIgnoredAt"), finalIgnoredAt);
    writer.insert(QStringLiteral("multipartMessageIDs"), multipartMessageIDs);
    writer.insert(QStringLiteral("mergedIntoMessageID"), mergedIntoMessageID);
    writer.insert(QStringLiteral("status"), status);
    writer.insert(QStringLiteral("matchedCasePath"), matchedCasePath);
    writer.insert(QStringLiteral("archiveDirectoryBookmarkData"), archiveDirectoryBookmarkData);
    writer.insert(QStringLiteral("matchBasis"), matchBasis);
    writer.insert(QStringLiteral("matchedPartyNames"), matchedPartyNames);
    writer.insert(QStringLiteral("reviewReason"), reviewReason);
    writer.insertList(QStringLiteral("documents"), documents, &DeliveryDocument::toJson);
    writer.insertList(QStringLiteral("archiveSourceDocuments"), archiveSourceDocuments, &DeliveryDocument::toJson);
    writer.insertList(QStringLiteral("filedDocuments"), filedDocuments, &DeliveryDocument::toJson);
    writer.insertList(QStringLiteral("archiveDirectoryRecords"), archiveDirectoryRecords,
                      &CaseArchiveDirectoryRecord::toJson);
    writer.insert(QStringLiteral("auditNote"), auditNote);
    writer.insert(QStringLiteral("manualReviewLocked"), manualReviewLocked);
    writer.insert(QStringLiteral("archiveFailureRetryable"), archiveFailureRetryable);
    writer.insert(QStringLiteral("archiveFailureCategory"), archiveFailureCategory);
    writer.insert(QStringLiteral("archiveAuditComplete"), archiveAuditComplete);
    writer.insertList(QStringLiteral("pendingArchiveAuditEvents"), pendingArchiveAuditEvents, &AuditEvent::toJson);
    writer.insert(QStringLiteral("source"), source);
    writer.insertList(QStringLiteral("summons"), summons, &CourtSummonsInformation::toJson);
    writer.insertList(QStringLiteral("hearingCalendarRecords"), hearingCalendarRecords, &HearingCalendarRecord::toJson);
    writer.insert(QStringLiteral("downloadFailureDetail"), downloadFailureDetail);
    writer.insert(QStringLiteral("downloadFailureRetryable"), downloadFailureRetryable);
    return writer.object();
}

DeliveryTask DeliveryTask::fromJson(const QJsonValue &value, const QString &codingPath)
{
    const JsonReader reader(value, codingPath);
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
        .status = statusFrom(reader.string(QStringLiteral("status")), reader.pathFor(QStringLiteral("status"))),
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
    QJsonArray array;
    for (const DeliveryTask &task : tasks)
        array.append(task.toJson());
    return JsonDocuments::pretty(array);
}

QList<DeliveryTask> DeliveryTask::decodeList(const QByteArray &bytes)
{
    const QJsonValue document = JsonDocuments::parse(bytes);
    if (!document.isArray())
        throw DecodingError(DecodingError::Case::typeMismatch, {});
    QList<DeliveryTask> tasks;
    const QJsonArray array = document.toArray();
    tasks.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index)
        tasks.append(fromJson(array.at(index), JsonReader::pathForIndex({}, index)));
    return tasks;
}
