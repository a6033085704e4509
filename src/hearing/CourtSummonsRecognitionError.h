#pragma once

#include "platform/core/ServiceError.h"

// Why one document's text could not be read; its message appears only inside a summons' review reason.
class CourtSummonsRecognitionError final : public ServiceError
{
public:
    enum class Case { invalidPDF, unsafeFile, fileTooLarge, unreadablePDF, noRecognizableText };

    explicit CourtSummonsRecognitionError(Case errorCase);

    Case errorCase() const { return m_case; }
    bool operator==(const CourtSummonsRecognitionError &other) const { return m_case == other.m_case; }

    void raise() const override { throw *this; }
    CourtSummonsRecognitionError *clone() const override { return new CourtSummonsRecognitionError(*this); }

private:
    static QString messageFor(Case errorCase);
    Case m_case;
};
