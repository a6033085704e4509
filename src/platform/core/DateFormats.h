#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// Date rules shared by every stored file and every Chinese date on screen.
class DateFormats
{
public:
    // "2024-05-06T07:08:09Z": UTC, whole seconds (a fraction is dropped when written).
    static QString iso8601(const QDateTime &date);
    // Reads the internet date-time form strictly: whole seconds, "Z" or a ±hh:mm offset; a fraction is refused.
    static std::optional<QDateTime> parseIso8601(const QString &text);

    // 2001-01-01T00:00:00Z, the origin of the cursor file's dates and of the Messages database's.
    static QDateTime referenceDate();
    static double secondsSinceReferenceDate(const QDateTime &date);
    static QDateTime dateFromReferenceSeconds(double seconds);

    // "Asia/Shanghai", or a fixed UTC+8 when the zone database lacks it.
    static QTimeZone shanghai();
};
