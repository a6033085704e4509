#include "KeychainCredentialStore.h"

#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/SecretServiceItems.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

using Case = CalendarStoreError::Case;

// How the keyring library names an account's item in the Secret Service.
QMap<QString, QString> itemAttributes(const QString &serviceName, const QString &account)
{
    return {{QStringLiteral("server"), serviceName}, {QStringLiteral("user"), account}};
}

// Starts the job and waits for it. The flag catches a job that finishes inside start().
QCoro::Task<> runJob(QKeychain::Job &job)
{
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{
}

QCoro::Task<> KeychainCredentialStore::storePassword(QString account, QString password)
{
    QKeychain::WritePasswordJob job(m_serviceName);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
    job.setTextData(password);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError)
        throw CalendarStoreError(Case::keyringUnavailable, job.errorString());
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::readPassword(QString account)
{
    // Made before the first wait: the store may be gone by the time the keyring answers.
    const SecretServiceItems items(itemAttributes(m_serviceName, account), Case::keyringReadFailed);
    QKeychain::ReadPasswordJob job(m_serviceName);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
    co_await runJob(job);
    if (job.error() == QKeychain::NoError)
        co_return job.textData();
    if (job.error() != QKeychain::EntryNotFound)
        throw CalendarStoreError(Case::keyringReadFailed, job.errorString());
    // The library asked the keyring to unlock a locked item; one that stayed locked reads as missing to it,
    // which would forget an account whose password is still there.
    const SecretServiceItems::Found found = co_await items.find();
    if (!found.locked.isEmpty())
        throw CalendarStoreError(Case::keyringLockedForRead);
    co_return std::nullopt;
}

QCoro::Task<> KeychainCredentialStore::removePassword(QString account)
{
    // The library's removal passes over locked items and calls that done. So locked items are unlocked
    // first, through the keyring's own prompt, and the removal is done only once the keyring holds none.
    // Nothing of the store is read after the first wait: it may be gone while the prompt is open.
    const SecretServiceItems items(itemAttributes(m_serviceName, account), Case::keyringRemovalFailed);
    QKeychain::DeletePasswordJob job(m_serviceName);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
    const SecretServiceItems::Found before = co_await items.find();
    if (!before.locked.isEmpty()) {
        const bool unlocked = co_await items.unlock(before.locked);
        if (!unlocked)
            throw CalendarStoreError(Case::keyringLockedForRemoval);
    }
    co_await runJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw CalendarStoreError(Case::keyringRemovalFailed, job.errorString());
    const SecretServiceItems::Found after = co_await items.find();
    if (!after.locked.isEmpty())
        throw CalendarStoreError(Case::keyringLockedForRemoval);
    if (!after.unlocked.isEmpty())
        throw CalendarStoreError(Case::keyringRemovalFailed, QStringLiteral("密钥环中仍有该密码"));
}
