/*
 * Turns an archive folder record into a JSON object and back; both directions spell out the same
 * five keys, so a renamed key has to change in both.
 */
#include "CaseArchiveDirectoryRecord.h"

#include "model/JsonReader.h"
#include "model/JsonWriter.h"

void CaseArchiveDirectoryRecord::writeJson(JsonWriter &writer) const
{
    // Keys in sorted order, as the file holds them.
    writer.insert("directoryPath", directoryPath);
    // Each document writes itself through DeliveryDocument::writeJson, the counterpart of the
    // fromJson used for reading.
    writer.insertList("documents", documents, &DeliveryDocument::writeJson);
    writer.insert("filedAt", filedAt);
    writer.insert("id", id);
    writer.insert("operation", operation);
}

CaseArchiveDirectoryRecord CaseArchiveDirectoryRecord::fromJson(const JsonValue &value, const JsonPath &codingPath)
{
    const JsonReader reader(value, codingPath);
    // Designated initialisers must follow the field order of the struct, so this order differs
    // from the sorted keys above.
    return CaseArchiveDirectoryRecord{
        .id = reader.uuid(QStringLiteral("id")),
        .directoryPath = reader.string(QStringLiteral("directoryPath")),
        .documents = reader.list(QStringLiteral("documents"), &DeliveryDocument::fromJson),
        .filedAt = reader.optionalDate(QStringLiteral("filedAt")),
        .operation = reader.rawEnum<CaseArchiveOperation>(QStringLiteral("operation")),
    };
}
