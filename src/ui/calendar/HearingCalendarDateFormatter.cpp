/*
 * Formats instants as text by a fixed pattern. makeDateFormatter takes locale, zone and calendar
 * from the one hearing calendar setting, so the shared formatters differ in their pattern alone.
 * string does the conversion and changes no state.
 */
#include "HearingCalendarDateFormatter.h"

#include "model/HearingCalendarFormatting.h"

// Private, so code outside the class builds a formatter through makeDateFormatter and cannot mix
// in another zone or locale.
HearingCalendarDateFormatter::HearingCalendarDateFormatter(QString pattern, QLocale locale, QTimeZone timeZone,
                                                           QCalendar calendar)
    : m_pattern(std::move(pattern))
    , m_locale(std::move(locale))
    , m_timeZone(std::move(timeZone))
    , m_calendar(calendar)
{
}

HearingCalendarDateFormatter HearingCalendarDateFormatter::makeDateFormatter(const QString &pattern)
{
    const HearingCalendarFormatting::Calendar &hearing = HearingCalendarFormatting::calendar();
    return HearingCalendarDateFormatter(pattern, hearing.locale, hearing.timeZone, hearing.calendar);
}

const HearingCalendarDateFormatter &HearingCalendarDateFormatter::timestampFormatter()
{
    // A function-local static is initialised once, even when threads race for the first call, and
    // the returned reference stays valid until the program exits.
    static const HearingCalendarDateFormatter shared = makeDateFormatter(QStringLiteral("yyyy年M月d日 HH:mm"));
    return shared;
}

const HearingCalendarDateFormatter &HearingCalendarDateFormatter::rowDateFormatter()
{
    static const HearingCalendarDateFormatter shared = makeDateFormatter(QStringLiteral("yyyy年M月d日 ddd HH:mm"));
    return shared;
}

const HearingCalendarDateFormatter &HearingCalendarDateFormatter::hearingDateFormatter()
{
    static const HearingCalendarDateFormatter shared = makeDateFormatter(QStringLiteral("yyyy年M月d日 dddd HH:mm"));
    return shared;
}

const HearingCalendarDateFormatter &HearingCalendarDateFormatter::monthFormatter()
{
    static const HearingCalendarDateFormatter shared = makeDateFormatter(QStringLiteral("M月"));
    return shared;
}

const HearingCalendarDateFormatter &HearingCalendarDateFormatter::dayFormatter()
{
    static const HearingCalendarDateFormatter shared = makeDateFormatter(QStringLiteral("d"));
    return shared;
}

QString HearingCalendarDateFormatter::string(const QDateTime &date) const
{
    // toTimeZone keeps the instant and changes only the clock reading, so 06:30 UTC comes out as
    // 14:30 in Shanghai. Without it the pattern would print the hour of whatever zone the date was
    // stored in.
    return m_locale.toString(date.toTimeZone(m_timeZone), m_pattern, m_calendar);
}
