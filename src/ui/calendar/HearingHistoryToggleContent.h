#pragma once

#include <QString>

// The history toggle at the bottom of the schedule list, folded or open.
struct HearingHistoryToggleContent {
    QString title {};
    QString subtitle {};
    QString count {};
    QString chevron {};
    QString accessibleName {};
    QString accessibleValue {};
    QString accessibleHint {};
    double backgroundOpacity = 0.28; // of the input fill behind the whole history block

    bool operator==(const HearingHistoryToggleContent &) const = default;

    static HearingHistoryToggleContent make(bool isExpanded, int pastCount);
};
