#pragma once

#include "model/JsonPath.h"
#include "model/JsonValue.h"
#include "model/JsonWriter.h"
#include <QString>
#include <QUuid>

#include <optional>

// One PDF of a task: a staged copy after a download, a filed copy after an archive.
struct DeliveryDocument {
    QUuid id {};
    QString name {};                     // the file name
    std::optional<QString> sha256 {};    // 64 lower-case hexadecimal digits
    std::optional<QString> localPath {}; // absolute path on this machine

    bool operator==(const DeliveryDocument &) const = default;

    void writeJson(JsonWriter &writer) const;
    // Throws DecodingError; `codingPath` names where the object stands, for the message.
    static DeliveryDocument fromJson(const JsonValue &value, const JsonPath &codingPath = {});
};

size_t qHash(const DeliveryDocument &document, size_t seed = 0);
