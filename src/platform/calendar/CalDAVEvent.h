#pragma once

#include "platform/calendar/CalDAVCalendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One event resource. Its identifier is the resource's URL, absent until it has been saved. The
// resource as read is kept, so saving a changed event keeps whatever this layer does not model.
struct CalDAVEvent {
    std::optional<QString> identifier {};
    std::optional<CalDAVCalendar> calendar {};
    QString uid {};
    std::optional<QString> title {};
    std::optional<QDateTime> startAt {};
    std::optional<QDateTime> endAt {};
    bool isAllDay = false;
    std::optional<QString> location {};
    std::optional<QString> notes {};
    // Seconds relative to the start, one per alarm, in the order of the resource.
    QList<double> alarmOffsets {};
    QByteArray entityTag {};
    QByteArray calendarData {};

    bool operator==(const CalDAVEvent &) const = default;
};
