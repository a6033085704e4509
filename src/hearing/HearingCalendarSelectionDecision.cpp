/*
 * Decides from the candidate calendars whether one can be reused or a new one is needed. Reuse
 * always requires a writable candidate; every other path ends in a creation with a colour chosen
 * by HearingCalendarColor.
 */
#include "HearingCalendarSelectionDecision.h"

HearingCalendarSelectionDecision HearingCalendarSelectionDecision::make(
    const QList<HearingCalendarCandidateDescriptor> &candidates, const std::optional<QString> &rememberedIdentifier,
    const std::optional<QList<HearingCalendarColor>> &existingColors)
{
    // A lone candidate is judged by writability alone: if it is read-only, the remembered
    // identifier is not consulted and a new calendar is created.
    if (candidates.size() == 1) {
        if (candidates.first().allowsContentModifications)
            return reuse(candidates.first().identifier);
    } else if (rememberedIdentifier) {
        for (const HearingCalendarCandidateDescriptor &candidate : candidates) {
            if (candidate.identifier == *rememberedIdentifier && candidate.allowsContentModifications)
                return reuse(*rememberedIdentifier);
        }
    }
    // A given but empty list still replaces the candidates' colours, and mostDistinct then returns
    // the first palette colour.
    QList<HearingCalendarColor> colors;
    if (existingColors) {
        colors = *existingColors;
    } else {
        for (const HearingCalendarCandidateDescriptor &candidate : candidates) {
            if (candidate.color)
                colors.append(*candidate.color);
        }
    }
    return create(HearingCalendarColor::mostDistinct(colors));
}
