#pragma once

#include "model/JsonPath.h"
#include "model/JsonValue.h"
#include "model/JsonWriter.h"
#include <QDateTime>
#include <QStringList>

// The user's confirmation that a folder belongs to a case; keyed by its path.
struct CaseDirectoryBinding {
    QString directoryPath {};
    QString folderName {};
    QStringList caseNumbers {};
    QStringList partyNames {};
    QDateTime confirmedAt {};

    bool operator==(const CaseDirectoryBinding &) const = default;

    // This stored binding merged with a newer one of the same folder: the newer path (standardised,
    // symbolic links kept) and name, the case numbers and party names of both once each, the later date.
    CaseDirectoryBinding merged(const CaseDirectoryBinding &newer) const;

    // All five keys, required.
    void writeJson(JsonWriter &writer) const;
    // Throws DecodingError.
    static CaseDirectoryBinding fromJson(const JsonValue &value, const JsonPath &codingPath = {});
};
