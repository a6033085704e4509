#pragma once

#include "platform/core/ServiceError.h"

// The task file could not be read. It was moved aside under a time-stamped name first, so the next
// save of a (smaller) list cannot overwrite the only copy of the tasks it held.
class DeliveryTaskStoreError final : public ServiceError
{
public:
    enum class Case { unreadableFileSetAside };

    // `reason` is the description of the read or decoding failure.
    DeliveryTaskStoreError(Case errorCase, QString reason, QString setAsidePath);

    Case errorCase() const { return m_case; }
    QString reason() const { return m_reason; }
    QString setAsidePath() const { return m_setAsidePath; }

    bool operator==(const DeliveryTaskStoreError &other) const
    {
        return m_case == other.m_case && m_reason == other.m_reason && m_setAsidePath == other.m_setAsidePath;
    }

    void raise() const override { throw *this; }
    DeliveryTaskStoreError *clone() const override { return new DeliveryTaskStoreError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &reason, const QString &setAsidePath);

    Case m_case;
    QString m_reason;
    QString m_setAsidePath;
};
