#pragma once

#include "platform/core/TaskScope.h"

#include <QObject>

#include <memory>

class SoftwareUpdater;

// The application's one handle on the updater: its automatic-check switch for the settings screen and
// the check-now request of the menu and the settings screen. One per process, shared by every window.
class SoftwareUpdateController final : public QObject
{
    Q_OBJECT

public:
    // Starts the updater's automatic checks when `startUpdater` is true.
    SoftwareUpdateController(std::unique_ptr<SoftwareUpdater> updater, bool startUpdater, QObject *parent = nullptr);
    ~SoftwareUpdateController() override;
    // The build's feed and key, the user's settings, dialogs over the active window and the desktop's
    // package installer.
    static std::unique_ptr<SoftwareUpdateController> live(bool startUpdater);

    // Read from the updater each time.
    bool automaticallyChecksForUpdates() const;
    // Does nothing when `enabled` equals the current flag; otherwise announces willChange() first.
    void setAutomaticallyChecksForUpdates(bool enabled);
    // Starts a check now; the updater shows its outcome in its own windows.
    void checkForUpdates();

    SoftwareUpdater &updater() const { return *m_updater; }

Q_SIGNALS:
    void willChange();

private:
    std::unique_ptr<SoftwareUpdater> m_updater;
    // Owns the checks asked for now.
    TaskScope m_tasks;
};
