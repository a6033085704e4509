#pragma once

#include "platform/calendar/CalendarCredentialStoring.h"

#include <QHash>

// Keeps passwords in this process only; for tests.
class InMemoryCredentialStore final : public CalendarCredentialStoring
{
public:
    QCoro::Task<> storePassword(QString account, QString password) override;
    QCoro::Task<std::optional<QString>> readPassword(QString account) override;
    QCoro::Task<> removePassword(QString account) override;

    // Makes every later call fail as a missing keyring would.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    // Makes every later call fail as a locked keyring that stays locked would; what it holds stays.
    void setLocked(bool locked) { m_locked = locked; }
    QHash<QString, QString> passwords() const { return m_passwords; }

private:
    QHash<QString, QString> m_passwords;
    bool m_unavailable = false;
    bool m_locked = false;
};
