/*
 * Puts a QObject front on the updater, so that screens can read and switch automatic checks and
 * ask for a check now. The flag itself lives in the updater and is not copied here. live()
 * assembles the real updater with its feed, settings, dialogs and package opener.
 */
#include "SoftwareUpdateController.h"

#include "platform/update/SoftwareUpdater.h"
#include "platform/workspace/WorkspaceOpener.h"
#include "ui/services/AppVersionInfo.h"
#include "ui/services/DialogUpdateUserDriver.h"

#include <QStandardPaths>
#include <QUrl>

SoftwareUpdateController::SoftwareUpdateController(std::unique_ptr<SoftwareUpdater> updater, bool startUpdater,
                                                   QObject *parent)
    : QObject(parent), m_updater(std::move(updater))
{
    if (startUpdater)
        m_updater->start();
}

// Defaulted here because the header only declares SoftwareUpdater, and unique_ptr needs the full
// type to delete it. Members go in reverse order, so m_tasks is destroyed while the updater its
// checks came from still exists.
SoftwareUpdateController::~SoftwareUpdateController() = default;

bool SoftwareUpdateController::automaticallyChecksForUpdates() const
{
    return m_updater->automaticallyChecksForUpdates();
}

void SoftwareUpdateController::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (m_updater->automaticallyChecksForUpdates() == enabled)
        return;
    // Sent before the change: a listener that reads the flag inside its slot still gets the old
    // value.
    Q_EMIT willChange();
    m_updater->setAutomaticallyChecksForUpdates(enabled);
}

void SoftwareUpdateController::checkForUpdates()
{
    // The check runs on by itself; its outcome is the updater's to show.
    m_tasks.start(m_updater->checkForUpdates());
}

std::unique_ptr<SoftwareUpdateController> SoftwareUpdateController::live(bool startUpdater)
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
    auto updater = std::make_unique<SoftwareUpdater>(
        UpdateFeedConfiguration::build(), AppVersionInfo::shortVersion(AppVersionInfo::mainBundleInfo()),
        std::make_shared<QSettings>(), std::make_shared<DialogUpdateUserDriver>(),
        [](const QString &packagePath) { return WorkspaceOpener::openURL(QUrl::fromLocalFile(packagePath)); },
        downloads);
    return std::make_unique<SoftwareUpdateController>(std::move(updater), startUpdater);
}
