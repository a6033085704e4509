#pragma once

#include "hearing/HearingCalendarCandidateDescriptor.h"
#include "hearing/HearingCalendarColor.h"

#include <QList>
#include <QString>

#include <optional>

// Whether to reuse a candidate calendar or create a new one, and in which colour.
struct HearingCalendarSelectionDecision {
    enum class Kind { reuse, create };

    Kind kind = Kind::create;
    QString identifier {};         // for reuse
    HearingCalendarColor color {}; // for create

    bool operator==(const HearingCalendarSelectionDecision &) const = default;

    static HearingCalendarSelectionDecision reuse(QString identifier) { return {Kind::reuse, std::move(identifier), {}}; }
    static HearingCalendarSelectionDecision create(HearingCalendarColor color) { return {Kind::create, {}, color}; }

    // A lone writable candidate is adopted; among several only the remembered one is reused; otherwise
    // a new calendar gets the colour farthest from `existingColors` (the candidates' own when absent).
    static HearingCalendarSelectionDecision make(const QList<HearingCalendarCandidateDescriptor> &candidates,
                                                 const std::optional<QString> &rememberedIdentifier,
                                                 const std::optional<QList<HearingCalendarColor>> &existingColors);
};
