#pragma once

#include "hearing/HearingCalendarColor.h"

#include <QString>

#include <optional>

// One candidate calendar as the selection sees it.
struct HearingCalendarCandidateDescriptor {
    QString identifier {};
    std::optional<HearingCalendarColor> color {};
    bool allowsContentModifications = false;

    bool operator==(const HearingCalendarCandidateDescriptor &) const = default;
};
