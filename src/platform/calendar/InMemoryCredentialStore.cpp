/*
 * Stores passwords in a hash, with two flags that make the operations fail as a keyring would. The
 * errors are thrown inside coroutines, so a caller meets them on awaiting the task.
 */
#include "InMemoryCredentialStore.h"

#include "platform/calendar/CalendarStoreError.h"

namespace {

using Case = CalendarStoreError::Case;

const QString noKeyring = QStringLiteral("没有可用的钥匙串");

} // namespace

QCoro::Task<> InMemoryCredentialStore::storePassword(QString account, QString password)
{
    // Both states give the same error here, as the error type has no locked case for storing.
    if (m_unavailable || m_locked)
        throw CalendarStoreError(Case::keyringUnavailable, noKeyring);
    m_passwords.insert(account, password);
    co_return;
}

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::readPassword(QString account)
{
    // Tested before the lock, so it decides the error when both flags are set.
    if (m_unavailable)
        throw CalendarStoreError(Case::keyringReadFailed, noKeyring);
    if (m_locked)
        throw CalendarStoreError(Case::keyringLockedForRead);
    const auto found = m_passwords.constFind(account);
    if (found == m_passwords.constEnd())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> InMemoryCredentialStore::removePassword(QString account)
{
    if (m_unavailable)
        throw CalendarStoreError(Case::keyringRemovalFailed, noKeyring);
    if (m_locked)
        throw CalendarStoreError(Case::keyringLockedForRemoval);
    m_passwords.remove(account);
    co_return;
}
