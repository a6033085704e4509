#pragma once

#include "archive/ArchiveFileIdentity.h"

#include <QString>
#include <QStringList>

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
    // What the target folder's file system keeps, learnt by a probe there: removable drives and network
    // shares may refuse a rename that does not replace, and may show a name under another inode number
    // than its open descriptor.
    bool keepsFileIdentities = true;
    bool renamesWithoutReplacing = true;
    // The run's placement record; empty when the run keeps none.
    QString placementRecordPath {};
    // Temporary names the record already holds, one for each document's copy in run order: a copy
    // through one of them writes nothing to the record first.
    QStringList recordedTemporaryNames {};

    bool operator==(const ArchiveTargetAuthorization &) const = default;
};
