#include "CaseArchiveDirectoryRecord.h"

#include "model/JsonReader.h"
#include "model/JsonWriter.h"

QJsonObject CaseArchiveDirectoryRecord::toJson() const
{
    JsonWriter writer;
    writer.insert(QStringLiteral("id"), id);
    writer.insert(QStringLiteral("directoryPath"), directoryPath);
    writer.insertList(QStringLiteral("documents"), documents, &DeliveryDocument::toJson);
    writer.insert(QStringLiteral("filedAt"), filedAt);
    writer.insert(QStringLiteral("operation"), operation);
    return writer.object();
}

CaseArchiveDirectoryRecord CaseArchiveDirectoryRecord::fromJson(const QJsonValue &value, const QString &codingPath)
{
    const JsonReader reader(value, codingPath);
    return CaseArchiveDirectoryRecord{
        .id = reader.uuid(QStringLiteral("id")),
        .directoryPath = reader.string(QStringLiteral("directoryPath")),
        .documents = reader.list(QStringLiteral("documents"), &DeliveryDocument::fromJson),
        .filedAt = reader.optionalDate(QStringLiteral("filedAt")),
        .operation = reader.rawEnum<CaseArchiveOperation>(QStringLiteral("operation")),
    };
}
