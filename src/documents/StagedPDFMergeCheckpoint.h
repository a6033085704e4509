#pragma once

#include <QString>

// A fixed point of a merge at which a checkpoint hook is called; only the paths of the current case
// are set.
struct StagedPDFMergeCheckpoint {
    enum class Kind {
        sourceFileOpened,                    // a source is open, regular and within the limit, about to be read
        temporaryWriteCompleted,             // the temporary output is written, read back and verified
        beforeFinalMove,                     // the destination name is chosen
        temporaryIdentityVerifiedBeforeMove, // the temporary file's identity was checked again
    };

    Kind kind = Kind::sourceFileOpened;
    QString sourcePath {};      // sourceFileOpened
    QString temporaryPath {};   // the other three
    QString destinationPath {}; // beforeFinalMove, temporaryIdentityVerifiedBeforeMove

    bool operator==(const StagedPDFMergeCheckpoint &) const = default;
};
