#pragma once

// What the bulk archive of all archivable tasks reports.
struct ArchiveBatchSummary {
    int attemptedCount = 0;
    int archivedCount = 0;
    int remainingCount = 0;

    bool operator==(const ArchiveBatchSummary &) const = default;
};
