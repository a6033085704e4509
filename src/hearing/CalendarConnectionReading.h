#pragma once

#include "model/ServiceConnectionState.h"
#include "platform/calendar/CalendarAuthorizationStatus.h"

#include <QString>

// What the store publishes for calendar access: the write flag (set first) and the connection state.
struct CalendarConnectionReading {
    bool calendarWriteEnabled = false;
    ServiceConnectionState state {};

    bool operator==(const CalendarConnectionReading &) const = default;

    // The authorisation status as read, without prompting. A value the table does not know counts as restricted.
    static CalendarConnectionReading forStatus(CalendarAuthorizationStatus status);
    // The outcome of a prompt: the granted flag alone decides.
    static CalendarConnectionReading afterRequest(bool granted);
    // The calendar server refused the password given for the account.
    static CalendarConnectionReading afterRejectedPassword();
    // A request that failed with an error.
    static CalendarConnectionReading afterFailedRequest(const QString &errorDescription);
};
