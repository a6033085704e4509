#pragma once

#include <QString>

#include <array>

// How an audited step ended; `stopped` means no error, but the task did not go on.
enum class AuditOutcome { succeeded, stopped, failed };

inline QString rawValue(AuditOutcome outcome)
{
    switch (outcome) {
    case AuditOutcome::succeeded:
        return QStringLiteral("succeeded");
    case AuditOutcome::stopped:
        return QStringLiteral("stopped");
    case AuditOutcome::failed:
        return QStringLiteral("failed");
    }
    Q_UNREACHABLE();
}

constexpr std::array<AuditOutcome, 3> allCasesOf(AuditOutcome)
{
    return {AuditOutcome::succeeded, AuditOutcome::stopped, AuditOutcome::failed};
}
