/*
 * Writes and reads one document as a JSON object and hashes it for use in hashed containers.
 */
#include "DeliveryDocument.h"

#include "model/JsonReader.h"
#include "model/JsonWriter.h"

#include <QHashFunctions>

void DeliveryDocument::writeJson(JsonWriter &writer) const
{
    // Keys in sorted order, as the file holds them.
    writer.insert("id", id);
    writer.insert("localPath", localPath);
    writer.insert("name", name);
    writer.insert("sha256", sha256);
}

DeliveryDocument DeliveryDocument::fromJson(const JsonValue &value, const JsonPath &codingPath)
{
    const JsonReader reader(value, codingPath);
    // Initialisers follow the struct's declaration order, as the language requires, so they differ
    // from the sorted order used for writing.
    return DeliveryDocument{.id = reader.uuid(QStringLiteral("id")),
                            .name = reader.string(QStringLiteral("name")),
                            .sha256 = reader.optionalString(QStringLiteral("sha256")),
                            .localPath = reader.optionalString(QStringLiteral("localPath"))};
}

size_t qHash(const DeliveryDocument &document, size_t seed)
{
    // Covers the same four fields as equality. The has_value flags separate an absent text from an
    // empty one, which value_or alone would make the same.
    return qHashMulti(seed, document.id, document.name, document.sha256.value_or(QString()),
                      document.sha256.has_value(), document.localPath.value_or(QString()),
                      document.localPath.has_value());
}
