#pragma once

#include "platform/core/ServiceError.h"

// The one error of the calendar layer: the account, the keyring, the connection and the server's answers.
class CalendarStoreError final : public ServiceError
{
public:
    enum class Case {
        notSignedIn,
        credentialsRejected,
        insecureServer,
        untrustedLocation,
        unreachable,
        // Connected, but no answer within the time-out; the detail is the time-out in seconds.
        timedOut,
        serverRefused,
        invalidResponse,
        // The keyring did not take the password.
        keyringUnavailable,
        keyringReadFailed,
        keyringRemovalFailed,
        // Locked, and not unlocked when asked: the password is neither read nor removed.
        keyringLockedForRead,
        keyringLockedForRemoval,
        notFound,
    };

    explicit CalendarStoreError(Case errorCase, QString detail = {});

    Case errorCase() const { return m_case; }
    QString detail() const { return m_detail; }

    bool operator==(const CalendarStoreError &other) const
    {
        return m_case == other.m_case && m_detail == other.m_detail;
    }

    void raise() const override { throw *this; }
    CalendarStoreError *clone() const override { return new CalendarStoreError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &detail);

    Case m_case;
    QString m_detail;
};
