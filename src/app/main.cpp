#include "app/ApplicationLook.h"
#include "app/TessaruneApp.h"
#include "model/LocalDataMaintenanceService.h"
#include "platform/core/PoolWork.h"
#include "platform/lifecycle/ProcessEnd.h"
#include "platform/lifecycle/SingleInstance.h"
#include "platform/lifecycle/TerminationSignals.h"
#include "platform/lifecycle/UnheldLockFile.h"
#include "store/DeliveryStore.h"
#include "ui/services/SoftwareUpdateController.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>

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

// The launch from its start to the moment every worker has returned or the quit's bound has passed.
int launch(int argc, char **argv)
{
    // Every QSettings of the process, the store's included, lives under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessarune"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessarune"));
    // The court pages' hidden web view shares its context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // One running copy per data folder: a later launch hands over to the running copy before anything
    // reads or writes the data. The folder stays claimed until the last worker has returned and the
    // application is torn down, so it is made before the application; a launch meanwhile waits for this
    // copy to end and then starts.
    SingleInstance singleInstance(LocalDataMaintenanceService::defaultApplicationSupportRoot());
    QApplication application(argc, argv);
    const ApplicationLook look;

    switch (singleInstance.claim(SingleInstance::runningCopyAnswerTime, SingleInstance::quittingCopyEndTime)) {
    case SingleInstance::Claim::activatedRunning:
        return 0;
    case SingleInstance::Claim::runningUnreachable:
        reportAlreadyRunning();
        return 1;
    case SingleInstance::Claim::primary:
        // No other copy saves the settings now. A lock on them that no process holds was left by a copy
        // that was killed, and Qt would wait half a minute for its age before the first save.
        UnheldLockFile::remove(QSettings().fileName() + QStringLiteral(".lock"));
        break;
    case SingleInstance::Claim::unguarded:
        break;
    }

    {
        const bool runningTests = TessaruneApp::runningTestsFromEnvironment();
        // One store and one update controller for the whole launch; the windows go before them.
        const std::unique_ptr<DeliveryStore> store = DeliveryStore::live();
        const std::unique_ptr<SoftwareUpdateController> softwareUpdater = SoftwareUpdateController::live(!runningTests);
        TessaruneApp app(*store, *softwareUpdater, runningTests);
        app.serveLaunches(singleInstance);
        QObject::connect(store.get(), &DeliveryStore::changed, &singleInstance, &SingleInstance::keepHolding);
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &app,
                         &TessaruneApp::quitWithoutQuestion);
        app.openMainWindow();
        application.exec();
        // The windows are gone. What still runs is told to stop, and the store going stops the rest. A
        // launch from now on waits for this copy to end.
        ProcessEnd::endWithin(ProcessEnd::quitBound);
        singleInstance.stopAnswering();
        PoolWork::requestStop();
    }
    // Work still running on pool threads ends while the application object stands.
    PoolWork::waitForAll();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Not through exit(): the libraries' teardown there would race threads of theirs still ending.
    ProcessEnd::endNow(launch(argc, argv));
}
