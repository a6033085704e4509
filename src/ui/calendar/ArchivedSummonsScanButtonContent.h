#pragma once

#include "platform/calendar/CalendarAuthorizationStatus.h"

#include <QString>

#include <optional>

// The archived-summons scan button of the page header and of the empty page.
struct ArchivedSummonsScanButtonContent {
    struct Input {
        CalendarAuthorizationStatus authorizationStatus = CalendarAuthorizationStatus::notDetermined;
        std::optional<QString> blockReason {}; // the store's reason a scan cannot start now
        bool isScanning = false;
        bool isCheckingCalendarAccess = false; // the account dialog may be open
        bool isCompact = false;
    };

    QString title {};
    QString symbol {};
    bool showsSpinner = false; // with the title "扫描中", in place of the symbol
    bool isEnabled = true;
    QString help {};

    bool operator==(const ArchivedSummonsScanButtonContent &) const = default;

    // The header's button; the empty page's keeps its full title whatever the width.
    static ArchivedSummonsScanButtonContent make(const Input &input);
    // The tooltip, chosen by the calendar authorisation as read now, not by the connection state.
    static QString helpText(CalendarAuthorizationStatus status, const std::optional<QString> &blockReason);
};
