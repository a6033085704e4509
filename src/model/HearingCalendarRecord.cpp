#include "HearingCalendarRecord.h"

#include "model/JsonReader.h"
#include "model/JsonWriter.h"

#include <QTimeZone>

QDateTime HearingCalendarRecord::wholeSecond(const QDateTime &date)
{
    // Floor, not truncation toward zero, so dates before 1970 also lose only their fraction.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

QJsonObject HearingCalendarRecord::toJson() const
{
    JsonWriter writer;
    writer.insert(QStringLiteral("summonsID"), summonsID);
    writer.insert(QStringLiteral("documentName"), documentName);
    writer.insert(QStringLiteral("status"), status);
    writer.insert(QStringLiteral("detail"), detail);
    writer.insert(QStringLiteral("eventIdentifier"), eventIdentifier);
    writer.insert(QStringLiteral("calendarName"), calendarName);
    writer.insert(QStringLiteral("calendarSource"), calendarSource);
    writer.insert(QStringLiteral("processedAt"), processedAt);
    return writer.object();
}

HearingCalendarRecord HearingCalendarRecord::fromJson(const QJsonValue &value, const QString &codingPath)
{
    const JsonReader reader(value, codingPath);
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
