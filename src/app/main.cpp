#include "app/ApplicationLook.h"
#include "app/TessaruneApp.h"
#include "model/LocalDataMaintenanceService.h"
#include "platform/core/PoolWork.h"
#include "platform/lifecycle/SingleInstance.h"
#include "platform/lifecycle/TerminationSignals.h"
#include "store/DeliveryStore.h"
#include "ui/services/SoftwareUpdateController.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>

#include <cstdio>
#include <memory>

namespace {

// Where there is no one to click a box away (offscreen, minimal), the sentence goes to standard error only.
void reportAlreadyRunning()
{
    const QString sentence = QStringLiteral("泰萨伦已在运行");
    std::fputs((sentence + QLatin1Char('\n')).toUtf8().constData(), stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::information(nullptr, QStringLiteral("泰萨伦"), sentence);
}

} // namespace

int main(int argc, char **argv)
{
    // Every QSettings of the process, the store's included, lives under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessarune"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessarune"));
    // The court pages' hidden web view shares its context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Work still running on pool threads at the quit ends while the application object stands: everything
    // declared below goes first, the store stopping what it started, and then this waits.
    const auto poolWorkFinished = qScopeGuard(&PoolWork::waitForAll);
    const ApplicationLook look;

    // One running copy per data folder: a later launch hands over to the running copy before anything
    // reads or writes the data.
    SingleInstance singleInstance(LocalDataMaintenanceService::defaultApplicationSupportRoot());
    switch (singleInstance.claim(std::chrono::seconds(3))) {
    case SingleInstance::Claim::activatedRunning:
        return 0;
    case SingleInstance::Claim::runningUnreachable:
        reportAlreadyRunning();
        return 1;
    case SingleInstance::Claim::primary:
    case SingleInstance::Claim::unguarded:
        break;
    }

    const bool runningTests = TessaruneApp::runningTestsFromEnvironment();
    // One store and one update controller for the whole launch; the windows go before them.
    const std::unique_ptr<DeliveryStore> store = DeliveryStore::live();
    const std::unique_ptr<SoftwareUpdateController> softwareUpdater = SoftwareUpdateController::live(!runningTests);
    TessaruneApp app(*store, *softwareUpdater, runningTests);
    QObject::connect(&singleInstance, &SingleInstance::activationRequested, &app, &TessaruneApp::bringToFront);
    QObject::connect(store.get(), &DeliveryStore::changed, &singleInstance, &SingleInstance::keepHolding);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &TessaruneApp::quitWithoutQuestion);
    app.openMainWindow();
    application.exec();
    return 0;
}
