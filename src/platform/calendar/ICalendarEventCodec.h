#pragma once

#include "platform/calendar/CalDAVEvent.h"

#include <QByteArray>

#include <optional>

// Reads and writes the VEVENT of one iCalendar resource through libical.
class ICalendarEventCodec
{
public:
    // The event of the resource (its master when it repeats); the identifier, calendar and entity
    // tag are left for the caller. No value when the data holds no event.
    static std::optional<CalDAVEvent> decode(const QByteArray &calendarData);
    // The resource to store: the event's earlier resource with the modelled properties and all
    // alarms replaced, or a new calendar object when it has none.
    static QByteArray encode(const CalDAVEvent &event);
};
