/*
 * Defines the six outcomes of a calendar write, with their text forms, a list of them all and a
 * success test. A new outcome must be added by hand to the enum, the switch in rawValue and the
 * array in allCasesOf, whose size grows with it. The success test counts it as unsuccessful until
 * it is named there.
 */
#pragma once

#include <QString>

#include <array>

// The outcome of writing one hearing into the calendar. Only `created` and `alreadyExists` mean the
// hearing is in the calendar.
enum class HearingCalendarWriteStatus {
    created, alreadyExists, needsReview, permissionRequired, calendarUnavailable, failed,
};

inline QString rawValue(HearingCalendarWriteStatus status)
{
    // Without a default branch, the compiler can warn when an outcome has no text.
    switch (status) {
    case HearingCalendarWriteStatus::created:
        return QStringLiteral("created");
    case HearingCalendarWriteStatus::alreadyExists:
        return QStringLiteral("alreadyExists");
    case HearingCalendarWriteStatus::needsReview:
        return QStringLiteral("needsReview");
    case HearingCalendarWriteStatus::permissionRequired:
        return QStringLiteral("permissionRequired");
    case HearingCalendarWriteStatus::calendarUnavailable:
        return QStringLiteral("calendarUnavailable");
    case HearingCalendarWriteStatus::failed:
        return QStringLiteral("failed");
    }
    Q_UNREACHABLE();
}

// The unnamed parameter only selects the overload for this enum; its value is ignored.
constexpr std::array<HearingCalendarWriteStatus, 6> allCasesOf(HearingCalendarWriteStatus)
{
    // An array size larger than this list would compile, and the spare slots would hold zero,
    // which is `created`.
    return {HearingCalendarWriteStatus::created,           HearingCalendarWriteStatus::alreadyExists,
            HearingCalendarWriteStatus::needsReview,       HearingCalendarWriteStatus::permissionRequired,
            HearingCalendarWriteStatus::calendarUnavailable, HearingCalendarWriteStatus::failed};
}

inline bool isSuccessful(HearingCalendarWriteStatus status)
{
    return status == HearingCalendarWriteStatus::created || status == HearingCalendarWriteStatus::alreadyExists;
}
