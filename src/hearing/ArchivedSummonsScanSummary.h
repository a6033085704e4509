#pragma once

#include <QString>

// The counts of a finished scan of archived summonses. Every recognised summons is counted in exactly
// one of the last five fields.
struct ArchivedSummonsScanSummary {
    int scannedCaseCount = 0;
    int scannedDocumentCount = 0; // documents with a local path in the scanned cases
    int recognizedSummonsCount = 0;
    int createdEventCount = 0;
    int existingEventCount = 0;
    int retainedSuccessCount = 0; // already written before this scan, and still so
    int reviewRequiredCount = 0;
    int failedCount = 0;

    bool operator==(const ArchivedSummonsScanSummary &) const = default;

    // The sentence shown to the user; the first four parts always appear, the others only when not zero.
    QString message() const;
};
