/*
 * Names the archive failure categories and gives each a fixed text, plus a list for walking
 * through them.
 */
#pragma once

#include <QString>

#include <array>

// The category of a task's last archive failure; `transient` and `unknown` may be retried.
enum class CaseArchiveFailureCategory { sourceSafety, targetSafety, transient, unknown };

// The switch has no default, so a compiler can warn when a new category lacks a text.
inline QString rawValue(CaseArchiveFailureCategory category)
{
    switch (category) {
    case CaseArchiveFailureCategory::sourceSafety:
        return QStringLiteral("sourceSafety");
    case CaseArchiveFailureCategory::targetSafety:
        return QStringLiteral("targetSafety");
    case CaseArchiveFailureCategory::transient:
        return QStringLiteral("transient");
    case CaseArchiveFailureCategory::unknown:
        return QStringLiteral("unknown");
    }
    Q_UNREACHABLE();
}

// The unnamed argument only selects the overload by type; its value is ignored. A new category
// needs an entry and a larger array size.
constexpr std::array<CaseArchiveFailureCategory, 4> allCasesOf(CaseArchiveFailureCategory)
{
    return {CaseArchiveFailureCategory::sourceSafety, CaseArchiveFailureCategory::targetSafety,
            CaseArchiveFailureCategory::transient, CaseArchiveFailureCategory::unknown};
}
