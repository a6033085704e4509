#include "SoftwareUpdater.h"

#include "platform/update/UpdateUserDriving.h"

#include <QNetworkAccessManager>

SoftwareUpdater::SoftwareUpdater(UpdateFeedConfiguration configuration, QString currentVersion,
                                 std::shared_ptr<QSettings> settings, std::shared_ptr<UpdateUserDriving> user,
                                 Installer installer, QString downloadFolder, QObject *parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_currentVersion(std::move(currentVersion)),
      m_settings(std::move(settings)), m_user(std::move(user)), m_installer(std::move(installer)),
      m_downloadFolder(std::move(downloadFolder)), m_network(new QNetworkAccessManager(this))
{
}

SoftwareUpdater::~SoftwareUpdater() = default;

void SoftwareUpdater::start()
{
    m_started = true;
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    return m_settings->value(automaticCheckKey(), false).toBool();
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    m_settings->setValue(automaticCheckKey(), enabled);
}

std::optional<QDateTime> SoftwareUpdater::lastCheckTime() const
{
    return std::nullopt;
}

QCoro::Task<> SoftwareUpdater::checkForUpdates()
{
    co_await runCheck(true);
}

QCoro::Task<> SoftwareUpdater::checkInBackgroundIfDue()
{
    co_return;
}

QCoro::Task<UpdateCheckResult> SoftwareUpdater::fetchLatestRelease()
{
    co_return UpdateCheckResult{};
}

QCoro::Task<QString> SoftwareUpdater::downloadPackage(UpdateRelease)
{
    co_return QString();
}

int SoftwareUpdater::compareVersions(const QString &, const QString &)
{
    return 0;
}

QString SoftwareUpdater::automaticCheckKey()
{
    return QStringLiteral("automaticallyChecksForUpdates");
}

QString SoftwareUpdater::lastCheckKey()
{
    return QStringLiteral("lastUpdateCheckTime");
}

QCoro::Task<> SoftwareUpdater::runCheck(bool)
{
    if (m_user)
        m_user->showNotConfigured();
    co_return;
}

QCoro::Task<QByteArray> SoftwareUpdater::fetch(QUrl, qint64)
{
    co_return QByteArray();
}
