#pragma once

#include "model/JsonPath.h"
#include "model/JsonValue.h"
#include "model/JsonWriter.h"
#include "model/HearingCalendarWriteStatus.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// The outcome of one attempt to put one summons' hearing into the calendar.
struct HearingCalendarRecord {
    QUuid summonsID {};
    QString documentName {};
    HearingCalendarWriteStatus status = HearingCalendarWriteStatus::failed;
    QString detail {}; // the Chinese sentence shown to the user
    std::optional<QString> eventIdentifier {};
    std::optional<QString> calendarName {};
    std::optional<QString> calendarSource {};
    QDateTime processedAt {}; // whole seconds, so it survives the task file unchanged

    bool operator==(const HearingCalendarRecord &) const = default;

    // `date` cut down to a whole second, as `processedAt` must be.
    static QDateTime wholeSecond(const QDateTime &date);

    void writeJson(JsonWriter &writer) const;
    // Throws DecodingError.
    static HearingCalendarRecord fromJson(const JsonValue &value, const JsonPath &codingPath = {});
};
