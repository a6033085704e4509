#pragma once

#include "platform/core/ServiceError.h"

// A refusal of the local-data maintenance service: the folders it was given did not prove to be the
// application's own, so nothing was deleted.
class LocalDataMaintenanceError final : public ServiceError
{
public:
    enum class Case { unsafeApplicationSupportRoot, unsafeStagingDirectory };

    explicit LocalDataMaintenanceError(Case errorCase);
    Case errorCase() const { return m_case; }
    bool operator==(const LocalDataMaintenanceError &other) const { return m_case == other.m_case; }

    void raise() const override { throw *this; }
    LocalDataMaintenanceError *clone() const override { return new LocalDataMaintenanceError(*this); }

private:
    static QString messageFor(Case errorCase);
    Case m_case;
};
