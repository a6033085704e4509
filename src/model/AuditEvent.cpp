/*
 * Converts an audit event to and from one line of JSON. encodeLine runs writeJson through a
 * compact writer; decodeLine parses the bytes into a tree and hands its root to fromJson. The key
 * strings appear in both directions and must stay identical, or stored events lose fields or stop
 * decoding.
 */
#include "AuditEvent.h"

#include "model/JsonTree.h"
#include "model/JsonReader.h"
#include "model/JsonWriter.h"

void AuditEvent::writeJson(JsonWriter &writer) const
{
    // Keys in sorted order, as the file holds them.
    writer.insert("archiveOperation", archiveOperation);
    writer.insert("caseNumber", caseNumber);
    writer.insert("documentName", documentName);
    writer.insert("id", id);
    writer.insert("kind", kind);
    writer.insert("matchBasis", matchBasis);
    writer.insert("matchCount", matchCount);
    writer.insert("messageRowID", messageRowID);
    writer.insert("occurredAt", occurredAt);
    writer.insert("outcome", outcome);
    writer.insert("taskID", taskID);
}

AuditEvent AuditEvent::fromJson(const JsonValue &value, const JsonPath &codingPath)
{
    const JsonReader reader(value, codingPath);
    // Designated initialisers must follow the declaration order of the struct, which differs from
    // the sorted key order used for writing. The first four fields are required; the others may be
    // absent.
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
    // The compact layout keeps the event on a single line, which a line-based log depends on.
    return JsonWriter::object(*this, &AuditEvent::writeJson, JsonWriter::Layout::compact);
}

AuditEvent AuditEvent::decodeLine(const QByteArray &line)
{
    // The named local keeps the tree alive while fromJson reads from its root.
    const JsonTree tree = JsonTree::parse(line);
    return fromJson(tree.root());
}
