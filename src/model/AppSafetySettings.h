#pragma once

#include <QString>

// The switches of the safety rules, held in memory only; every launch starts from these values.
struct AppSafetySettings {
    bool messagesAccessEnabled = false;
    bool caseDirectoryAccessEnabled = false;
    bool calendarWriteEnabled = false;
    QString caseRootPath {}; // empty when no case root is authorised
    QString calendarName = QStringLiteral("开庭");

    bool operator==(const AppSafetySettings &) const = default;
};
