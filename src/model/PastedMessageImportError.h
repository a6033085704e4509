/*
 * Carries one refusal case as an exception that can be compared, copied and thrown again.
 */
#pragma once

#include "platform/core/ServiceError.h"

// Refusals of the pasted-message import and of supplementing a message.
class PastedMessageImportError final : public ServiceError
{
public:
    enum class Case {
        emptyText, busy, persistenceFailed, reviewTaskNotAvailable, noNewInformation, duplicateDelivery,
    };

    explicit PastedMessageImportError(Case errorCase);

    Case errorCase() const { return m_case; }
    // Only the case counts, as the text follows from it.
    bool operator==(const PastedMessageImportError &other) const { return m_case == other.m_case; }

    // Throwing from the final class keeps the full type, so handlers for it still match.
    void raise() const override { throw *this; }
    PastedMessageImportError *clone() const override { return new PastedMessageImportError(*this); }

private:
    static QString messageFor(Case errorCase);

    Case m_case;
};
