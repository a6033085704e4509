#pragma once

#include <QDateTime>

// The outcome of one successful download, shown by the inbox.
struct CourtDownloadSummary {
    int documentCount = 0;  // recorded on the task, duplicates included
    int duplicateCount = 0; // already staged with the same name and content
    qint64 totalBytes = 0;  // all fetched or rendered PDFs, duplicates included
    QDateTime completedAt {};

    bool operator==(const CourtDownloadSummary &) const = default;
};
