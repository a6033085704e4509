#pragma once

#include "model/JsonPath.h"
#include "model/JsonValue.h"
#include "model/JsonWriter.h"
#include "model/SummonsTextSource.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One summons read from one PDF of a task. Its id is the id of the document it was read from, so
// recognising the same documents again gives the same ids.
struct CourtSummonsInformation {
    QUuid id {};
    QString documentName {};
    std::optional<QString> sourcePDFPath {};
    std::optional<SummonsTextSource> textSource {};
    std::optional<QString> caseNumber {};
    std::optional<QString> cause {};
    std::optional<QString> summonedPerson {};
    std::optional<QString> hearingPurpose {};
    std::optional<QDateTime> startAt {}; // to the minute, read in the hearing time zone
    std::optional<QString> venue {};
    std::optional<QString> courtName {};
    std::optional<QString> judge {};
    std::optional<QString> clerk {};
    std::optional<QString> phone {};
    std::optional<QString> courtAddress {};
    std::optional<QString> reviewReason {}; // why it cannot go into the calendar automatically

    bool operator==(const CourtSummonsInformation &) const = default;

    // A start time, a non-empty case number (not trimmed for this test) and no review reason.
    bool isReadyForCalendar() const;

    void writeJson(JsonWriter &writer) const;
    // Throws DecodingError.
    static CourtSummonsInformation fromJson(const JsonValue &value, const JsonPath &codingPath = {});
};
