#pragma once

// The authorisation for calendar events, with the platform's raw values; a future value may arrive
// as any other number.
enum class CalendarAuthorizationStatus : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    fullAccess = 3,
    writeOnly = 4,
};
