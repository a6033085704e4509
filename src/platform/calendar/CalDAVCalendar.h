#pragma once

#include "platform/calendar/CalDAVSource.h"

#include <QColor>
#include <QString>

#include <optional>

// One calendar collection on the server. Its identifier is the collection's URL.
struct CalDAVCalendar {
    QString identifier {};
    QString title {};
    std::optional<QColor> color {};
    bool allowsContentModifications = false;
    std::optional<CalDAVSource> source {};

    bool operator==(const CalDAVCalendar &) const = default;
};
