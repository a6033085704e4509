/*
 * Opens, raises and deletes the windows of a launch and leads every way of ending it through
 * decideQuit. quit either goes straight to quitWithoutQuestion or first shows an alert whose
 * confirmation leads there. decideQuit emits quitDecided once, and serveLaunches ties that signal
 * to the SingleInstance. The windows are held in QPointers, which turn null when a window is
 * destroyed, so the code tests them before use.
 */
#include "app/TessaruneApp.h"

#include "app/MainWindow.h"
#include "app/QuitWarning.h"
#include "app/SettingsWindow.h"
#include "platform/lifecycle/SingleInstance.h"
#include "store/DeliveryStore.h"
#include "ui/design/AccessibleItemCells.h"
#include "ui/design/DestructiveAlert.h"
#include "ui/services/AppVersionInfo.h"
#include "ui/services/SoftwareUpdateController.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

TessaruneApp::TessaruneApp(DeliveryStore &store, SoftwareUpdateController &softwareUpdater, bool isRunningTests,
                           QObject *parent)
    : QObject(parent), m_store(store), m_softwareUpdater(softwareUpdater), m_isRunningTests(isRunningTests)
{
    // The application quits on its own once the last window has closed.
    connect(qApp, &QGuiApplication::lastWindowClosed, this, &TessaruneApp::decideQuit);
}

TessaruneApp::~TessaruneApp()
{
    // Windows hold references to the store: they go first, their item views' cells before them.
    AccessibleItemCells::release();
    // A window destroyed earlier has left a null pointer here, and deleting null does nothing.
    for (const QPointer<MainWindow> &window : std::as_const(m_mainWindows))
        delete window.data();
    delete m_settingsWindow.data();
}

bool TessaruneApp::runningTestsFromEnvironment()
{
    static const bool runningTests = qEnvironmentVariable("TESSARUNE_RUNNING_TESTS") == QStringLiteral("1");
    return runningTests;
}

QList<MainWindow *> TessaruneApp::mainWindows() const
{
    QList<MainWindow *> windows;
    for (const QPointer<MainWindow> &window : m_mainWindows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

MainWindow *TessaruneApp::openMainWindow()
{
    // Drops the entries of destroyed windows, so the list does not grow with each window opened.
    m_mainWindows.removeAll(nullptr);
    auto *window = new MainWindow(*this);
    m_mainWindows.append(window);
    window->show();
    return window;
}

void TessaruneApp::bringToFront()
{
    const QList<MainWindow *> windows = mainWindows();
    // New windows are appended, so walking backwards meets the latest opened first. A minimised
    // window still counts as visible in Qt; only its minimised flag is cleared, so a maximised one
    // stays maximised.
    for (auto window = windows.crbegin(); window != windows.crend(); ++window) {
        if (!(*window)->isVisible())
            continue;
        (*window)->setWindowState((*window)->windowState() & ~Qt::WindowMinimized);
        (*window)->raise();
        (*window)->activateWindow();
        return;
    }
    openMainWindow()->activateWindow();
}

void TessaruneApp::showSettings()
{
    // Null before the first call and again once the window has been destroyed; otherwise the same
    // window is reused.
    if (!m_settingsWindow)
        m_settingsWindow = new SettingsWindow(*this);
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void TessaruneApp::checkForUpdates()
{
    m_softwareUpdater.checkForUpdates();
}

void TessaruneApp::showAbout()
{
    QMessageBox::about(QApplication::activeWindow(), QStringLiteral("关于泰萨伦"),
                       QStringLiteral("泰萨伦 %1 · %2").arg(AppVersionInfo::displayVersion(),
                                                           AppVersionInfo::editionCaption()));
}

void TessaruneApp::quit()
{
    const std::optional<QuitWarning> warning = quitWarning(quitWarningInput(m_store));
    if (!warning) {
        quitWithoutQuestion();
        return;
    }
    // A second request while the question is open adds no second alert. The pointer clears itself
    // when the closed alert is deleted.
    if (m_quitQuestion)
        return;
    auto *question = new DestructiveAlert(warning->question, warning->message, warning->actionTitle,
                                          QApplication::activeWindow());
    question->setObjectName(QStringLiteral("quitQuestion"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    // Decided at the press; the quit itself runs once the alert has finished with its own close.
    connect(question, &DestructiveAlert::confirmed, this, &TessaruneApp::decideQuit);
    connect(question, &DestructiveAlert::confirmed, this, &TessaruneApp::quitWithoutQuestion, Qt::QueuedConnection);
    m_quitQuestion = question;
    question->open();
}

void TessaruneApp::quitWithoutQuestion()
{
    decideQuit();
    // Set before the windows are closed, so that close handling which asks quitsWithoutQuestion()
    // already gets true.
    m_quitsWithoutQuestion = true;
    QApplication::closeAllWindows();
    // Also ends the event loop when no window was open to be closed.
    QApplication::quit();
}

void TessaruneApp::serveLaunches(SingleInstance &instance)
{
    connect(&instance, &SingleInstance::activationRequested, this, &TessaruneApp::bringToFront);
    connect(this, &TessaruneApp::quitDecided, &instance, &SingleInstance::stopAnswering);
}

void TessaruneApp::decideQuit()
{
    // The flag is set before the signal goes out, so repeated calls, even from a connected slot,
    // return here.
    if (std::exchange(m_quitDecided, true))
        return;
    Q_EMIT quitDecided();
}

bool TessaruneApp::closingEndsLaunch(const QWidget *window) const
{
    // The closing window may itself still be visible, so it is left out of the count. With one
    // main window and visible settings, closing the main window gives false; with the settings
    // hidden it gives true.
    for (const QPointer<MainWindow> &other : m_mainWindows) {
        if (other && other != window && other->isVisible())
            return false;
    }
    return !(m_settingsWindow && m_settingsWindow != window && m_settingsWindow->isVisible());
}
