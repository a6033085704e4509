#pragma once

#include <QString>

// The access prompt's words for the server typed in: iCloud's for an iCloud server, and words true for
// any CalDAV server otherwise (no Apple ID or app-specific password there).
struct CalendarAccountDialogTexts {
    QString userPlaceholder {};
    QString passwordLabel {};
    QString passwordPlaceholder {};
    QString explanation {};

    bool operator==(const CalendarAccountDialogTexts &) const = default;

    static CalendarAccountDialogTexts forServer(const QString &serverURL);
};
