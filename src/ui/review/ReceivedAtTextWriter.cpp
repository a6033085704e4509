#include "ui/review/ReceivedAtTextWriter.h"

#include "ui/review/ReviewQueueRules.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;
constexpr qint64 julianDayOfEpoch = 2'440'588;

// The morning or afternoon marker as the rows' format writes it: what stands between the date and the
// hour of 1:00 or 13:00.
QString markerText(int hour)
{
    return ReviewQueueRules::receivedAtText(QDateTime(QDate(2000, 1, 1), QTime(hour, 0), QTimeZone::utc()),
                                            QTimeZone::utc())
        .section(QLatin1Char(' '), 1)
        .chopped(QStringLiteral("1:00").size());
}

// Writes `number` (not negative) at `end`, moving it past the digits.
void writeNumber(char16_t *&end, int number)
{
    if (number >= 10)
        writeNumber(end, number / 10);
    *end++ = char16_t(u'0' + number % 10);
}

void writeText(char16_t *&end, const QString &text)
{
    end = std::copy(text.utf16(), text.utf16() + text.size(), end);
}

} // namespace

ReceivedAtTextWriter::ReceivedAtTextWriter(QTimeZone zone)
    : m_zone(std::move(zone))
    , m_amText(markerText(1))
    , m_pmText(markerText(13))
{
}

int ReceivedAtTextWriter::offsetFromUtc(qint64 msecsSinceEpoch)
{
    if (msecsSinceEpoch >= m_spanStart && msecsSinceEpoch < m_spanEnd)
        return m_spanOffset;
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone::utc());
    m_spanOffset = m_zone.offsetFromUtc(instant);
    m_spanStart = std::numeric_limits<qint64>::min();
    m_spanEnd = std::numeric_limits<qint64>::max();
    if (m_zone.hasTransitions()) {
        // The last transition at or before the instant and the first one after it.
        const QDateTime before = m_zone.previousTransition(instant.addMSecs(1)).atUtc;
        const QDateTime after = m_zone.nextTransition(instant).atUtc;
        if (before.isValid())
            m_spanStart = before.toMSecsSinceEpoch();
        if (after.isValid())
            m_spanEnd = after.toMSecsSinceEpoch();
    }
    // Should the zone name transitions that do not enclose the instant, trust the offset at it alone.
    if (msecsSinceEpoch < m_spanStart || msecsSinceEpoch >= m_spanEnd) {
        m_spanStart = msecsSinceEpoch;
        m_spanEnd = msecsSinceEpoch + 1;
    }
    return m_spanOffset;
}

QString ReceivedAtTextWriter::text(const QDateTime &receivedAt)
{
    if (!receivedAt.isValid())
        return ReviewQueueRules::receivedAtText(receivedAt, m_zone);
    const qint64 instant = receivedAt.toMSecsSinceEpoch();
    const qint64 local = instant + qint64(offsetFromUtc(instant)) * 1000;
    qint64 days = local / msecsPerDay;
    if (local % msecsPerDay < 0)
        --days;
    const int minuteOfDay = int((local - days * msecsPerDay) / (60 * 1000));
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(days + julianDayOfEpoch).getDate(&year, &month, &day);
    // Years of other than four digits are padded and signed by the locale's rules.
    if (year < 1000 || year > 9999)
        return ReviewQueueRules::receivedAtText(receivedAt, m_zone);

    const int hour = minuteOfDay / 60;
    const int minute = minuteOfDay % 60;
    // Written in place so the text is allocated once: "yyyy年M月d日 " and "h:mm" take at most 20.
    QString text(20 + std::max(m_amText.size(), m_pmText.size()), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *end = begin;
    writeNumber(end, year);
    *end++ = u'年';
    writeNumber(end, month);
    *end++ = u'月';
    writeNumber(end, day);
    *end++ = u'日';
    *end++ = u' ';
    writeText(end, hour < 12 ? m_amText : m_pmText);
    writeNumber(end, hour % 12 == 0 ? 12 : hour % 12);
    *end++ = u':';
    *end++ = char16_t(u'0' + minute / 10);
    *end++ = char16_t(u'0' + minute % 10);
    text.truncate(end - begin);
    return text;
}
