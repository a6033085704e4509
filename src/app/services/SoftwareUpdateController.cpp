/*
 * Wraps the SoftwareUpdater it owns, forwarding calls to it and announcing changes of the
 * automatic-check setting.
 */
#include "SoftwareUpdateController.h"

#include "platform/update/SoftwareUpdater.h"

// The updater must not be null: the methods use it without a test.
SoftwareUpdateController::SoftwareUpdateController(std::unique_ptr<SoftwareUpdater> updater, bool startUpdater,
                                                   QObject *parent)
    : QObject(parent), m_updater(std::move(updater))
{
    if (startUpdater)
        m_updater->start();
}

// Defaulted where SoftwareUpdater is a complete type, which unique_ptr needs to delete it.
SoftwareUpdateController::~SoftwareUpdateController() = default;

bool SoftwareUpdateController::automaticallyChecksForUpdates() const
{
    return m_updater->automaticallyChecksForUpdates();
}

void SoftwareUpdateController::setAutomaticallyChecksForUpdates(bool enabled)
{
    // Setting the value already held emits nothing.
    if (m_updater->automaticallyChecksForUpdates() == enabled)
        return;
    // Emitted before the change, so a directly connected slot still reads the old value.
    Q_EMIT willChange();
    m_updater->setAutomaticallyChecksForUpdates(enabled);
}

void SoftwareUpdateController::checkForUpdates()
{
    // The check runs on by itself; its outcome is the updater's to show.
    m_updater->checkForUpdates();
}

std::unique_ptr<SoftwareUpdateController> SoftwareUpdateController::live(bool startUpdater)
{
    auto updater = std::make_unique<SoftwareUpdater>(UpdateFeedConfiguration::build(), QString(),
                                                     std::make_shared<QSettings>(), nullptr,
                                                     SoftwareUpdater::Installer(), QString());
    return std::make_unique<SoftwareUpdateController>(std::move(updater), startUpdater);
}
