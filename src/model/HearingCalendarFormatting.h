#pragma once

#include <QCalendar>
#include <QLocale>
#include <QTimeZone>

// The one calendar in which every hearing time is read, composed and shown: Gregorian, zh_CN, in
// "Asia/Shanghai" (a fixed UTC+8 when the zone database lacks it).
class HearingCalendarFormatting
{
public:
    struct Calendar {
        QCalendar calendar {};
        QLocale locale {};
        QTimeZone timeZone {};
    };

    // Made once, on first use, and shared read-only.
    static const Calendar &calendar();
};
