#pragma once

#include <QString>

#include <optional>

// The progress of a processing run.
struct DeliveryBatchProgress {
    int totalCount = 0; // fixed once the run's task list is known
    int completedCount = 0;
    int archivedCount = 0;
    int failedCount = 0;
    std::optional<QString> currentCaseNumber {};
    bool cancellationRequested = false; // the run ends at its next check

    bool operator==(const DeliveryBatchProgress &) const = default;
};
