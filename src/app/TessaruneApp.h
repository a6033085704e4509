#pragma once

#include "app/MainWindow.h"
#include "app/SettingsWindow.h"

#include <QObject>
#include <QPointer>


class DeliveryStore;
class SingleInstance;
class SoftwareUpdateController;

// The application of one launch: the windows over its one store and one update controller (both made by
// main and outliving this), and the commands of the menus.
class TessaruneApp final : public QObject
{
    Q_OBJECT

public:
    TessaruneApp(DeliveryStore &store, SoftwareUpdateController &softwareUpdater, bool isRunningTests,
                 QObject *parent = nullptr);
    ~TessaruneApp() override;

    // Whether the launch is a test run: the environment variable "TESSARUNE_RUNNING_TESTS" set to 1, read
    // once. A test run neither starts the updater nor prepares local services by itself.
    static bool runningTestsFromEnvironment();
    bool isRunningTests() const { return m_isRunningTests; }

    DeliveryStore &store() const { return m_store; }
    SoftwareUpdateController &softwareUpdater() const { return m_softwareUpdater; }
    QList<MainWindow *> mainWindows() const;
    SettingsWindow *settingsWindow() const { return m_settingsWindow; }

    // "新建窗口": another main window on the same store, starting on the dashboard.
    MainWindow *openMainWindow();
    // A later launch on the same data asked for this one: the most recently opened main window that is
    // still shown comes to the front; with none shown a new one opens.
    void bringToFront();
    void showSettings();
    // "检查更新…"
    void checkForUpdates();
    void showAbout();
    // "退出泰萨伦": asks first while quitting would interrupt store work.
    void quit();
    // The desktop's request to end the launch: quits at once, whatever runs.
    void quitWithoutQuestion();
    // Whether closing `window` leaves no window of the launch open, so that the launch ends.
    bool closingEndsLaunch(const QWidget *window) const;
    bool quitsWithoutQuestion() const { return m_quitsWithoutQuestion; }
    // Later launches on the same data ask through `instance`: while this launch goes on they bring it to
    // the front; from the moment its end is decided they are answered as by a copy that is ending, so they
    // wait for it to end and open their own window.
    void serveLaunches(SingleInstance &instance);
    // The launch ends: its quit was confirmed or asked for, or its last window closes. From here on the
    // remaining turns of the event loop belong to the quit.
    void decideQuit();

Q_SIGNALS:
    void quitDecided();

private:
    DeliveryStore &m_store;
    SoftwareUpdateController &m_softwareUpdater;
    bool m_isRunningTests;
    QList<QPointer<MainWindow>> m_mainWindows;
    QPointer<SettingsWindow> m_settingsWindow;
    QPointer<QWidget> m_quitQuestion;
    bool m_quitsWithoutQuestion = false;
    bool m_quitDecided = false;
};
