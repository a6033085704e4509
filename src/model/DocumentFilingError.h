#pragma once

#include "platform/core/ServiceError.h"

// Filing refusals of the stager. They have no sentence of their own: where one reaches the user it
// does so inside a storage error with a generic description.
class DocumentFilingError final : public ServiceError
{
public:
    enum class Case { incomingFileMissing, targetIsDirectory };

    explicit DocumentFilingError(Case errorCase);

    Case errorCase() const { return m_case; }
    bool operator==(const DocumentFilingError &other) const { return m_case == other.m_case; }

    void raise() const override { throw *this; }
    DocumentFilingError *clone() const override { return new DocumentFilingError(*this); }

private:
    static QString messageFor(Case errorCase);

    Case m_case;
};
