#include "app/ApplicationIcon.h"
#include "app/TessaruneApp.h"
#include "platform/appearance/PortalDesktopAppearance.h"
#include "platform/lifecycle/TerminationSignals.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppStyle.h"
#include "ui/design/AppTranslations.h"
#include "ui/services/SoftwareUpdateController.h"

#include <QApplication>
#include <QLocale>

#include <memory>

int main(int argc, char **argv)
{
    // Every QSettings of the process, the store's included, lives under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessarune"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessarune"));
    // The court pages' hidden web view shares its context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Wayland matches the window to the installed desktop entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessarune.Tessarune"));

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    AppTranslations::installQtTranslations();
    AppStyle::install();
    QApplication::setFont(AppFonts::applicationFont());

    PortalDesktopAppearance desktopAppearance;
    AppAppearance::shared().follow(&desktopAppearance);
    QApplication::setWindowIcon(applicationIcon());

    const bool runningTests = TessaruneApp::runningTestsFromEnvironment();
    // One store and one update controller for the whole launch; the windows go before them.
    const std::unique_ptr<DeliveryStore> store = DeliveryStore::live();
    const std::unique_ptr<SoftwareUpdateController> softwareUpdater = SoftwareUpdateController::live(!runningTests);
    TessaruneApp app(*store, *softwareUpdater, runningTests);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &TessaruneApp::quitWithoutQuestion);
    app.openMainWindow();
    application.exec();
    return 0;
}
