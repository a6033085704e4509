#pragma once

#include "archive/ArchiveFileIdentity.h"

#include <QString>

// The folders of one archive run, fixed when it starts and compared against before every later step.
// Paths are absolute and standardized; the resolved ones have their symbolic links resolved.
struct ArchiveTargetAuthorization {
    QString authorizedRoot {};
    QString authorizedRootResolved {};
    ArchiveFileIdentity authorizedRootIdentity {};
    QString targetDirectory {};
    QString targetDirectoryResolved {};
    ArchiveFileIdentity targetIdentity {};
    QString stagingRoot {};
    QString stagingRootResolved {};

    bool operator==(const ArchiveTargetAuthorization &) const = default;
};
