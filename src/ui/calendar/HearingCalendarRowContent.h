#pragma once

#include "hearing/HearingCalendarCaseItem.h"
#include "ui/design/AppColorStyle.h"
#include "ui/design/AppPalette.h"

#include <QString>

#include <optional>

// How one schedule row reads and is coloured: upcoming rows in the positive colour, history rows
// muted; a selected row gets a fill and a bar at its leading edge.
struct HearingCalendarRowContent {
    QString caseNumber {};
    QString date {};    // "2024年3月5日 周二 14:30", Beijing time
    QString details {}; // court and venue, each left out only when absent, joined by " · "
    AppPalette::Token tileTint = AppPalette::positive;
    AppPalette::Token caseNumberColor = AppPalette::textPrimary;
    AppPalette::Token dateColor = AppPalette::positive;
    std::optional<AppColorStyle> background {};
    std::optional<AppPalette::Token> selectionBar {};

    bool operator==(const HearingCalendarRowContent &) const = default;

    static HearingCalendarRowContent make(const HearingCalendarCaseItem &item, bool isSelected, bool isHistorical);
};
