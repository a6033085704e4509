#include "DeliveryDocument.h"

#include "model/JsonReader.h"
#include "model/JsonWriter.h"

#include <QHashFunctions>

QJsonObject DeliveryDocument::toJson() const
{
    JsonWriter writer;
    writer.insert(QStringLiteral("id"), id);
    writer.insert(QStringLiteral("name"), name);
    writer.insert(QStringLiteral("sha256"), sha256);
    writer.insert(QStringLiteral("localPath"), localPath);
    return writer.object();
}

DeliveryDocument DeliveryDocument::fromJson(const QJsonValue &value, const QString &codingPath)
{
    const JsonReader reader(value, codingPath);
    return DeliveryDocument{.id = reader.uuid(QStringLiteral("id")),
                            .name = reader.string(QStringLiteral("name")),
                            .sha256 = reader.optionalString(QStringLiteral("sha256")),
                            .localPath = reader.optionalString(QStringLiteral("localPath"))};
}

size_t qHash(const DeliveryDocument &document, size_t seed)
{
    return qHashMulti(seed, document.id, document.name, document.sha256.value_or(QString()),
                      document.sha256.has_value(), document.localPath.value_or(QString()),
                      document.localPath.has_value());
}
