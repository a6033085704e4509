/*
 * Formats an instant with the locale, time zone and calendar of HearingCalendarFormatting, so the
 * machine's settings do not affect the text.
 */
#include "HearingNotesDateFormatter.h"

#include "model/HearingCalendarFormatting.h"

QString HearingNotesDateFormatter::string(const QDateTime &date)
{
    const HearingCalendarFormatting::Calendar &hearing = HearingCalendarFormatting::calendar();
    return hearing.locale.toString(date.toTimeZone(hearing.timeZone), QStringLiteral("yyyy年M月d日 HH:mm"),
                                   hearing.calendar);
}
