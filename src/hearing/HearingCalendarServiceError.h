#pragma once

#include "platform/core/ServiceError.h"

// Why a hearing could not be written into the calendar.
class HearingCalendarServiceError final : public ServiceError
{
public:
    enum class Case {
        calendarCreationFailed,
        saveFailed,
        verificationFailed,
        permissionRequired,
        iCloudAccountUnavailable,
        invalidHearingInformation,
        readBackFailed,
    };

    // `detail` belongs to calendarCreationFailed, saveFailed and verificationFailed.
    // `accountName` is what the user reads for the calendar account: "iCloud", or another server's host.
    explicit HearingCalendarServiceError(Case errorCase, QString detail = {},
                                         const QString &accountName = QStringLiteral("iCloud"));

    Case errorCase() const { return m_case; }
    QString detail() const { return m_detail; }

    bool operator==(const HearingCalendarServiceError &other) const
    {
        return m_case == other.m_case && m_detail == other.m_detail;
    }

    void raise() const override { throw *this; }
    HearingCalendarServiceError *clone() const override { return new HearingCalendarServiceError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &detail, const QString &accountName);

    Case m_case;
    QString m_detail;
};
