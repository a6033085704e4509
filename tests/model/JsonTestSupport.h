#pragma once

#include "model/JsonTree.h"
#include "model/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

// A record's stored object as Qt reads it, so a test can take keys away or change values.
template<typename T>
QJsonObject storedObject(const T &record)
{
    return QJsonDocument::fromJson(JsonWriter::object(record, &T::writeJson, JsonWriter::Layout::compact)).object();
}

// A record read back from a stored object. Throws DecodingError.
template<typename T>
T decodedRecord(const QJsonObject &object)
{
    const JsonTree tree = JsonTree::parse(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return T::fromJson(tree.root());
}
