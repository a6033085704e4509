#include "InMemoryCredentialStore.h"

#include "platform/calendar/CalendarStoreError.h"

QCoro::Task<> InMemoryCredentialStore::storePassword(QString account, QString password)
{
    if (m_unavailable)
        throw CalendarStoreError(CalendarStoreError::Case::keyringUnavailable, QStringLiteral("没有可用的钥匙串"));
    m_passwords.insert(account, password);
    co_return;
}

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::readPassword(QString account)
{
    if (m_unavailable)
        throw CalendarStoreError(CalendarStoreError::Case::keyringUnavailable, QStringLiteral("没有可用的钥匙串"));
    const auto found = m_passwords.constFind(account);
    if (found == m_passwords.constEnd())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> InMemoryCredentialStore::removePassword(QString account)
{
    if (m_unavailable)
        throw CalendarStoreError(CalendarStoreError::Case::keyringUnavailable, QStringLiteral("没有可用的钥匙串"));
    m_passwords.remove(account);
    co_return;
}
