#pragma once

#include <QString>

#include <array>

// Where a task stands. An ignored task is finally ignored once `finalIgnoredAt` is set.
enum class DeliveryTaskStatus { pendingReview, readyToDownload, downloaded, completed, ignored };

inline QString rawValue(DeliveryTaskStatus status)
{
    switch (status) {
    case DeliveryTaskStatus::pendingReview:
        return QStringLiteral("pendingReview");
    case DeliveryTaskStatus::readyToDownload:
        return QStringLiteral("readyToDownload");
    case DeliveryTaskStatus::downloaded:
        return QStringLiteral("downloaded");
    case DeliveryTaskStatus::completed:
        return QStringLiteral("completed");
    case DeliveryTaskStatus::ignored:
        return QStringLiteral("ignored");
    }
    Q_UNREACHABLE();
}

// Only the five current values; the legacy values a task file may hold are mapped when a task is read.
constexpr std::array<DeliveryTaskStatus, 5> allCasesOf(DeliveryTaskStatus)
{
    return {DeliveryTaskStatus::pendingReview, DeliveryTaskStatus::readyToDownload, DeliveryTaskStatus::downloaded,
            DeliveryTaskStatus::completed, DeliveryTaskStatus::ignored};
}
