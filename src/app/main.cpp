#include "app/ApplicationIcon.h"
#include "app/TessaruneApp.h"
#include "app/services/SoftwareUpdateController.h"
#include "platform/appearance/PortalDesktopAppearance.h"
#include "platform/lifecycle/TerminationSignals.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppFonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

int main(int argc, char **argv)
{
    // Every QSettings of the process, the store's included, lives under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessarune"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessarune"));
    // The court pages' hidden web view shares its context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    // Qt's own dialogs (file panels, message boxes) speak the same language when the translation is there.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);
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
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &TessaruneApp::quit);
    app.openMainWindow();
    application.exec();
    return 0;
}
