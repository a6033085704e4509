#include "AuditEvent.h"

#include "model/JsonDocuments.h"
#include "model/JsonReader.h"
#include "model/JsonWriter.h"

QJsonObject AuditEvent::toJson() const
{
    JsonWriter writer;
    writer.insert(QStringLiteral("id"), id);
    writer.insert(QStringLiteral("occurredAt"), occurredAt);
    writer.insert(QStringLiteral("kind"), kind);
    writer.insert(QStringLiteral("outcome"), outcome);
    writer.insert(QStringLiteral("taskID"), taskID);
    writer.insert(QStringLiteral("messageRowID"), messageRowID);
    writer.insert(QStringLiteral("caseNumber"), caseNumber);
    writer.insert(QStringLiteral("documentName"), documentName);
    writer.insert(QStringLiteral("matchCount"), matchCount);
    writer.insert(QStringLiteral("matchBasis"), matchBasis);
    writer.insert(QStringLiteral("archiveOperation"), archiveOperation);
    return writer.object();
}

AuditEvent AuditEvent::fromJson(const QJsonValue &value, const QString &codingPath)
{
    const JsonReader reader(value, codingPath);
    return AuditEvent{
        .id = reader.uuid(QStringLiteral("id")),
        .occurredAt = reader.date(QStringLiteral("occurredAt")),
        .kind = reader.rawEnum<AuditEventKind>(QStringLiteral("kind")),
        .outcome = reader.rawEnum<AuditOutcome>(QStringLiteral("outcome")),
        .taskID = reader.optionalUuid(QStringLiteral("taskID")),
        .messageRowID = reader.optionalInt64(QStringLiteral("messageRowID")),
        .caseNumber = reader.optionalString(QStringLiteral("caseNumber")),
        .documentName = reader.optionalString(QStringLiteral("documentName")),
        .matchCount = reader.optionalInteger(QStringLiteral("matchCount")),
        .matchBasis = reader.optionalRawEnum<CaseMatchBasis>(QStringLiteral("matchBasis")),
        .archiveOperation = reader.optionalRawEnum<CaseArchiveOperation>(QStringLiteral("archiveOperation")),
    };
}

QByteArray AuditEvent::encodeLine() const
{
    return JsonDocuments::compact(toJson());
}

AuditEvent AuditEvent::decodeLine(const QByteArray &line)
{
    return fromJson(JsonDocuments::parse(line), {});
}
