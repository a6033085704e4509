#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// A date pattern of the hearing calendar page, always read in the hearing calendar's zone
// (Asia/Shanghai) and its zh_CN locale, whatever the machine's own zone is. The patterns are Qt's:
// "d" and "M" carry no leading zero, "HH" is the 24-hour clock, "ddd" and "dddd" are the short
// ("周二") and full ("星期二") weekday names.
class HearingCalendarDateFormatter
{
public:
    static HearingCalendarDateFormatter makeDateFormatter(const QString &pattern);

    // Built once on first use and shared: no formatter is made per row or per redraw.
    static const HearingCalendarDateFormatter &timestampFormatter();   // "2024年3月5日 14:30"
    static const HearingCalendarDateFormatter &rowDateFormatter();     // "2024年3月5日 周二 14:30"
    static const HearingCalendarDateFormatter &hearingDateFormatter(); // "2024年3月5日 星期二 14:30"
    static const HearingCalendarDateFormatter &monthFormatter();       // "3月"
    static const HearingCalendarDateFormatter &dayFormatter();         // "5"

    QString string(const QDateTime &date) const;

private:
    HearingCalendarDateFormatter(QString pattern, QLocale locale, QTimeZone timeZone, QCalendar calendar);

    QString m_pattern;
    QLocale m_locale;
    QTimeZone m_timeZone;
    QCalendar m_calendar;
};
