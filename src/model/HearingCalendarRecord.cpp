/*
 * Turns a calendar record into JSON and back, and cuts times down to whole seconds. Both
 * directions spell out the same eight keys, so a key renamed in one must be renamed in the other.
 * Neither of them calls wholeSecond, so the time has to be cut before it is put in the record.
 */
#include "HearingCalendarRecord.h"

#include "model/JsonReader.h"
#include "model/JsonWriter.h"

#include <QTimeZone>

QDateTime HearingCalendarRecord::wholeSecond(const QDateTime &date)
{
    // Floor, not truncation toward zero, so dates before 1970 also lose only their fraction.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    // Division truncates toward zero: -1500 ms gives -1 with remainder -500, so one more is taken
    // off to reach -2. -2000 ms has remainder 0 and stays at -2.
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

void HearingCalendarRecord::writeJson(JsonWriter &writer) const
{
    // Keys in sorted order, as the file holds them.
    writer.insert("calendarName", calendarName);
    writer.insert("calendarSource", calendarSource);
    writer.insert("detail", detail);
    writer.insert("documentName", documentName);
    writer.insert("eventIdentifier", eventIdentifier);
    writer.insert("processedAt", processedAt);
    writer.insert("status", status);
    writer.insert("summonsID", summonsID);
}

HearingCalendarRecord HearingCalendarRecord::fromJson(const JsonValue &value, const JsonPath &codingPath)
{
    const JsonReader reader(value, codingPath);
    // Designated initialisers must follow the order in which the fields are declared, hence not
    // the sorted order of writeJson.
    return HearingCalendarRecord{
        .summonsID = reader.uuid(QStringLiteral("summonsID")),
        .documentName = reader.string(QStringLiteral("documentName")),
        .status = reader.rawEnum<HearingCalendarWriteStatus>(QStringLiteral("status")),
        .detail = reader.string(QStringLiteral("detail")),
        .eventIdentifier = reader.optionalString(QStringLiteral("eventIdentifier")),
        .calendarName = reader.optionalString(QStringLiteral("calendarName")),
        .calendarSource = reader.optionalString(QStringLiteral("calendarSource")),
        .processedAt = reader.date(QStringLiteral("processedAt")),
    };
}
