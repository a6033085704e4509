/*
 * Supplies the calendar, locale and time zone for hearing times as one object, built by the first
 * call and returned by reference afterwards.
 */
#include "HearingCalendarFormatting.h"

#include "platform/core/DateFormats.h"

const HearingCalendarFormatting::Calendar &HearingCalendarFormatting::calendar()
{
    // C++ initialises a local static once, even when several threads make the first call together.
    static const Calendar shared{
        .calendar = QCalendar(QCalendar::System::Gregorian),
        .locale = QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China),
        .timeZone = DateFormats::shanghai().isValid() ? DateFormats::shanghai() : QTimeZone::utc(),
    };
    return shared;
}
