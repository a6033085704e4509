#pragma once

#include "platform/core/ServiceError.h"

// Refusals of the review actions: manual review, final ignore, resume, re-matching, party
// supplement and case-folder choice.
class ReviewTaskActionError final : public ServiceError
{
public:
    enum class Case {
        taskNotAvailable, manualReviewLocked, busy, persistenceFailed, invalidPartyNames, candidateNotAvailable,
    };

    explicit ReviewTaskActionError(Case errorCase);

    Case errorCase() const { return m_case; }
    bool operator==(const ReviewTaskActionError &other) const { return m_case == other.m_case; }

    void raise() const override { throw *this; }
    ReviewTaskActionError *clone() const override { return new ReviewTaskActionError(*this); }

private:
    static QString messageFor(Case errorCase);

    Case m_case;
};
