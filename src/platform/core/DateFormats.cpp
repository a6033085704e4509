#include "DateFormats.h"

#include <QRegularExpression>

#include <cmath>

QString DateFormats::iso8601(const QDateTime &date)
{
    // Floor, not truncation: a date before 1970 with a fraction must not move to the next second.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    const QDate day = whole.date();
    if (day.year() < 0 || day.year() > 9999)
        return whole.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
    // Every stored record writes several dates: spelled out here rather than through a format string.
    const QTime time = whole.time();
    char text[21];
    const auto digits = [&text](int position, int value, int count) {
        for (int index = count - 1; index >= 0; --index, value /= 10)
            text[position + index] = char('0' + value % 10);
    };
    digits(0, day.year(), 4);
    text[4] = '-';
    digits(5, day.month(), 2);
    text[7] = '-';
    digits(8, day.day(), 2);
    text[10] = 'T';
    digits(11, time.hour(), 2);
    text[13] = ':';
    digits(14, time.minute(), 2);
    text[16] = ':';
    digits(17, time.second(), 2);
    text[19] = 'Z';
    return QString::fromLatin1(text, 20);
}

std::optional<QDateTime> DateFormats::parseIso8601(const QString &text)
{
    // The form every stored file writes, read without the pattern below.
    if (text.size() == 20 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char('T') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')
        && text.at(19) == QLatin1Char('Z')) {
        bool allDigits = true;
        const auto number = [&text, &allDigits](int position, int count) {
            int value = 0;
            for (int index = position; index < position + count; ++index) {
                const char16_t unit = text.at(index).unicode();
                allDigits = allDigits && unit >= u'0' && unit <= u'9';
                value = value * 10 + int(unit - u'0');
            }
            return value;
        };
        const QDate day(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        if (!allDigits || !day.isValid() || !time.isValid())
            return std::nullopt;
        // Held inline, without a zone object: a stored file holds hundreds of thousands of these.
        return QDateTime(day, time, Qt::UTC);
    }
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(Z|[+-][0-9]{2}:[0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = match.captured(7);
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime local(day, time, QTimeZone::utc());
    return local.addSecs(-offsetSeconds);
}

QDateTime DateFormats::referenceDate()
{
    // Built once: a UTC zone and a date are allocated each time, and readers turn every row's date with it.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

double DateFormats::secondsSinceReferenceDate(const QDateTime &date)
{
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime DateFormats::dateFromReferenceSeconds(double seconds)
{
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

QTimeZone DateFormats::shanghai()
{
    const QTimeZone zone(QByteArrayLiteral("Asia/Shanghai"));
    return zone.isValid() ? zone : QTimeZone(8 * 3600);
}
