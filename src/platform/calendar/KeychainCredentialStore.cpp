#include "KeychainCredentialStore.h"

#include "platform/calendar/CalendarStoreError.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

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
        throw CalendarStoreError(CalendarStoreError::Case::keyringUnavailable, job.errorString());
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::readPassword(QString account)
{
    QKeychain::ReadPasswordJob job(m_serviceName);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
    co_await runJob(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw CalendarStoreError(CalendarStoreError::Case::keyringUnavailable, job.errorString());
    co_return job.textData();
}

QCoro::Task<> KeychainCredentialStore::removePassword(QString account)
{
    QKeychain::DeletePasswordJob job(m_serviceName);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw CalendarStoreError(CalendarStoreError::Case::keyringUnavailable, job.errorString());
}
