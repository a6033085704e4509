#pragma once

#include "platform/calendar/CalendarCredentialStoring.h"

// Keeps the password in the system keyring (Secret Service on Linux, the Keychain on macOS). With no
// keyring the calls fail: nothing is ever written in the clear.
class KeychainCredentialStore final : public CalendarCredentialStoring
{
public:
    explicit KeychainCredentialStore(QString serviceName = QStringLiteral("Tessarune Calendar"));

    QCoro::Task<> storePassword(QString account, QString password) override;
    QCoro::Task<std::optional<QString>> readPassword(QString account) override;
    QCoro::Task<> removePassword(QString account) override;

private:
    QString m_serviceName;
};
