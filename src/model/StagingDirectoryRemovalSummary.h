#pragma once

#include <QtGlobal>

// What removing the staging folders of some tasks took away.
struct StagingDirectoryRemovalSummary {
    qint64 removedDirectoryCount = 0;
    qint64 fileCount = 0;
    qint64 byteCount = 0;

    bool operator==(const StagingDirectoryRemovalSummary &) const = default;
};
