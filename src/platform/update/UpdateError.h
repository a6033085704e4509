/*
 * Carries one failure as a case to branch on and a detail that narrows it, with the message built
 * from both.
 */
#pragma once

#include "platform/core/ServiceError.h"

#include <QString>

// Why a check, a download or the hand-over to the installer failed; the message is the user's sentence.
class UpdateError final : public ServiceError
{
public:
    enum class Case {
        network,
        redirected,
        feedTooLarge,
        feedMalformed,
        feedUnsigned,
        feedSignatureInvalid,
        packageTooLarge,
        packageSizeMismatch,
        packageSignatureInvalid,
        storage,
        installerUnavailable,
    };

    explicit UpdateError(Case errorCase, QString detail = {});

    Case errorCase() const { return m_case; }
    QString detail() const { return m_detail; }
    // The message is left out because it follows from these two.
    bool operator==(const UpdateError &other) const { return m_case == other.m_case && m_detail == other.m_detail; }

    // Throws by the concrete type, so a handler for UpdateError still matches after a rethrow
    // through the base.
    void raise() const override { throw *this; }
    // The caller owns the copy, which keeps the case and detail.
    UpdateError *clone() const override { return new UpdateError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &detail);

    Case m_case;
    QString m_detail;
};
