#pragma once

#include "archive/ArchiveFileIdentity.h"

#include <QString>

// What is learnt about a folder at one moment.
struct ArchiveDirectoryMetadata {
    QString resolvedPath {}; // symbolic links resolved, standardized
    ArchiveFileIdentity identity {};

    bool operator==(const ArchiveDirectoryMetadata &) const = default;
};
