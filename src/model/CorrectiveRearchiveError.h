/*
 * Declares an error that can be thrown, copied and compared by its case, with the message derived
 * from that case alone.
 */
#pragma once

#include "platform/core/ServiceError.h"

// The store's refusals of a corrective re-archive.
class CorrectiveRearchiveError final : public ServiceError
{
public:
    enum class Case { taskNotAvailable, busy, pendingAudit, directoryNotAvailable, sameDirectory, taskChanged };

    explicit CorrectiveRearchiveError(Case errorCase);

    Case errorCase() const { return m_case; }
    // Comparing the case is enough, because equal cases have equal messages.
    bool operator==(const CorrectiveRearchiveError &other) const { return m_case == other.m_case; }

    void raise() const override { throw *this; }
    CorrectiveRearchiveError *clone() const override { return new CorrectiveRearchiveError(*this); }

private:
    static QString messageFor(Case errorCase);

    Case m_case;
};
