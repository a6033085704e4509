#pragma once

#include <QString>

// The kinds of calendar account, with the platform's raw values; this layer only ever makes CalDAV ones.
enum class CalDAVSourceType : int {
    local = 0,
    exchange = 1,
    calDAV = 2,
    mobileMe = 3,
    subscribed = 4,
    birthdays = 5,
};

// One calendar account ("source"): the signed-in CalDAV principal.
struct CalDAVSource {
    QString identifier {};
    QString title {};
    CalDAVSourceType sourceType = CalDAVSourceType::calDAV;
    bool isDelegate = false;

    bool operator==(const CalDAVSource &) const = default;
};
