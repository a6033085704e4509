/*
 * Carries one refusal reason as an exception, with the message derived from that reason alone.
 */
#pragma once

#include "platform/core/ServiceError.h"

// Refusals of choosing an archive folder for one task.
class ArchiveTaskDirectorySelectionError final : public ServiceError
{
public:
    enum class Case { taskNotAvailable, busy, directoryNotAvailable, persistenceFailed };

    explicit ArchiveTaskDirectorySelectionError(Case errorCase);

    Case errorCase() const { return m_case; }
    // Comparing the case is enough, because the message follows from it.
    bool operator==(const ArchiveTaskDirectorySelectionError &other) const { return m_case == other.m_case; }

    // Throwing and cloning the concrete type keeps m_case from being sliced off.
    void raise() const override { throw *this; }
    ArchiveTaskDirectorySelectionError *clone() const override { return new ArchiveTaskDirectorySelectionError(*this); }

private:
    static QString messageFor(Case errorCase);

    Case m_case;
};
