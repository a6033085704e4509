#pragma once

#include "WindowDriver.h"

#include "ui/design/AppSection.h"

#include <memory>

class DeliveryStore;
class MainWindow;
class SoftwareUpdateController;
class TessaruneApp;

// A launch of the application on a store: its main window shown as a launch shows it (the window
// prepares the store's local services itself; the updater is not started), worked through its sidebar
// and controls. Ending the session closes the window and drops the store.
class MainWindowSession
{
public:
    // Whether the session begins once the window's start-up preparation has settled, or at once.
    enum class StartUp { settled, underWay };

    explicit MainWindowSession(std::unique_ptr<DeliveryStore> store, StartUp startUp = StartUp::settled);
    ~MainWindowSession();

    DeliveryStore &store() const { return *m_store; }
    MainWindow *window() const { return m_window; }
    WindowDriver &ui() { return m_driver; }
    // Clicks the section's sidebar item and waits for its screen; false when either failed.
    bool select(AppSection section);

    // Until the store has published nothing for a while and no run, re-index or message read is on.
    void waitUntilSettled() const;
    // Ends the launch as the desktop's request to quit ends the program's: the windows go, then the store,
    // at once, whatever runs. The session is over.
    void quit();

private:

    std::unique_ptr<DeliveryStore> m_store;
    std::unique_ptr<SoftwareUpdateController> m_softwareUpdater;
    std::unique_ptr<TessaruneApp> m_app;
    MainWindow *m_window;
    WindowDriver m_driver;
};
