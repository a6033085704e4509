#pragma once

#include "model/JsonPath.h"
#include "model/JsonValue.h"
#include "model/JsonWriter.h"
#include "model/CaseArchiveOperation.h"
#include "model/DeliveryDocument.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

// One case folder that holds a task's archived PDFs; a task keeps them oldest first.
struct CaseArchiveDirectoryRecord {
    QUuid id {};
    QString directoryPath {};
    QList<DeliveryDocument> documents {}; // as filed there
    std::optional<QDateTime> filedAt {};  // absent for a folder filed before records were kept
    CaseArchiveOperation operation = CaseArchiveOperation::initialArchive;

    bool operator==(const CaseArchiveDirectoryRecord &) const = default;

    void writeJson(JsonWriter &writer) const;
    // Throws DecodingError.
    static CaseArchiveDirectoryRecord fromJson(const JsonValue &value, const JsonPath &codingPath = {});
};
