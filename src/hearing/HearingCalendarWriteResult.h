#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The outcome of one successful hearing write, as read back from the calendar.
struct HearingCalendarWriteResult {
    enum class Outcome { created, alreadyExists };

    Outcome outcome = Outcome::created;
    QString eventIdentifier {};
    QString calendarName {};
    QString calendarSource {};
    QString title {};
    QDateTime startAt {};
    QString location {};           // empty when the event has none
    QList<double> alarmOffsets {}; // ascending

    bool operator==(const HearingCalendarWriteResult &) const = default;
};
