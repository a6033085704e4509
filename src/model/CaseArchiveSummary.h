#pragma once

#include <QDateTime>

// The outcome of a completed archive, shown by the inbox.
struct CaseArchiveSummary {
    int documentCount = 0;  // filed by the run
    int duplicateCount = 0; // of these, already present with the same content
    int conflictCount = 0;  // of these, written under a conflict name
    QDateTime completedAt {};

    bool operator==(const CaseArchiveSummary &) const = default;
};
