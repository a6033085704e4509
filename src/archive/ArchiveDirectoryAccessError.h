/*
 * Declares an exception that is told apart by its case, while the text follows from that case.
 */
#pragma once

#include "platform/core/ServiceError.h"

// Failures of reaching, re-authorising or opening an archive folder; the message is the fixed text.
class ArchiveDirectoryAccessError final : public ServiceError
{
public:
    enum class Case {
        taskNotAvailable,
        operationInProgress,
        invalidRecordedPath,
        directoryUnavailable,
        symbolicLinkNotAllowed,
        authorizationRequired,
        bookmarkMismatch,
        selectedDirectoryMismatch,
        finderOpenFailed,
        persistenceFailed,
    };

    explicit ArchiveDirectoryAccessError(Case errorCase);

    Case errorCase() const { return m_case; }
    // Comparing the case is enough, since equal cases have equal messages.
    bool operator==(const ArchiveDirectoryAccessError &other) const { return m_case == other.m_case; }

    // Throws with the full type, so handlers for this class still match after a rethrow.
    void raise() const override { throw *this; }
    // The caller owns the copy.
    ArchiveDirectoryAccessError *clone() const override { return new ArchiveDirectoryAccessError(*this); }

private:
    static QString messageFor(Case errorCase);

    Case m_case;
};
