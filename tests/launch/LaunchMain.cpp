// The application as a launch builds it (the store wired as the live one, the main window, the styles,
// fonts and translations) on a seeded home, with the court site and the calendar server of a test in
// place of the real ones. Once the window is up it clicks "完整处理" as a user does and ends when the run
// has ended; it says on its output when the window is up and when the run started and ended, so a test
// can kill it at a moment of its choosing and start it again. Asked to end (SIGTERM) once the run has
// started, it quits as the program does and says so.
//
// usage: tessarune_test_launch seed <calendar server URL> <account name>
//        tessarune_test_launch run <calendar password>
// Both read the home from HOME and the XDG variables.

#include "SeededHome.h"

#include "common/AwaitTask.h"
#include "common/CourtDeliverySite.h"
#include "common/CourtSiteProxyFactory.h"
#include "common/FakeAccountPrompt.h"
#include "common/LiveTestParts.h"
#include "e2e/MainWindowSession.h"

#include "app/ApplicationLook.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "model/LocalDataMaintenanceService.h"
#include "platform/calendar/CalendarAccountSettings.h"
#include "platform/calendar/InMemoryCredentialStore.h"
#include "platform/core/PoolWork.h"
#include "platform/lifecycle/SingleInstance.h"
#include "platform/lifecycle/TerminationSignals.h"
#include "store/DeliveryStore.h"

#include <QApplication>
#include <QDir>
#include <QNetworkProxyFactory>
#include <QScopeGuard>
#include <QSettings>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int runLimit = 600000;

void say(const char *line)
{
    std::printf("tessarune-launch: %s\n", line);
    std::fflush(stdout);
}

std::unique_ptr<DeliveryStore> liveStore(const CourtDeliverySite &site, const CalDAVAccount &account)
{
    // The keyring holds the password between launches, under the account at the server's host; here each
    // launch is given it.
    const auto credentials = std::make_shared<InMemoryCredentialStore>();
    awaitTask(credentials->storePassword(account.userName + QLatin1Char('@') + QUrl(account.serverURL).host().toLower(),
                                         account.password));
    const DeliveryStoreServices files{
        .messagesDataSource = DeliveryStore::defaultMessagesDataSource(),
        .caseDirectoryIndexer = DeliveryStore::defaultCaseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore::standard(),
        .auditStore = std::make_shared<JSONLAuditStore>(),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(),
        .messagesCursorStore = std::make_shared<JSONMessagesSyncCursorStore>(),
        .localDataMaintenance = DeliveryStore::defaultLocalDataMaintenance(),
    };
    const LiveTestParts parts{.site = &site,
                              .stagingFolder = DeliveryStore::defaultLocalDataMaintenance().stagingRoot(),
                              .credentials = credentials,
                              .accountPrompt = std::make_shared<FakeAccountPrompt>(account),
                              .calendarSettings = std::make_shared<QSettings>()};
    return std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, parts.services(files), true);
}

int runOnce(const SeededHome &home, const QString &password)
{
    // As a launch does: the data folder is taken before anything reads it.
    SingleInstance singleInstance(LocalDataMaintenanceService::defaultApplicationSupportRoot());
    const SingleInstance::Claim claim = singleInstance.claim(std::chrono::seconds(3));
    if (claim == SingleInstance::Claim::activatedRunning || claim == SingleInstance::Claim::runningUnreachable) {
        say("another copy runs on the data folder");
        return 4;
    }
    QSettings settings;
    std::optional<CalDAVAccount> account = CalendarAccountSettings(settings).account();
    if (!account) {
        say("the home holds no calendar account");
        return 2;
    }
    account->password = password;
    const CourtDeliverySite site(home.courtDeliveries());
    if (!site.isValid()) {
        say("the court site could not start");
        return 2;
    }
    QNetworkProxyFactory::setApplicationProxyFactory(new CourtSiteProxyFactory(site.proxy()));

    int outcome = 0;
    {
        TerminationSignals termination;
        bool terminated = false;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, [&terminated] { terminated = true; });
        MainWindowSession session(liveStore(site, *account));
        say("window up");
        bool started = false;
        const QMetaObject::Connection following = QObject::connect(
            &session.store(), &DeliveryStore::changed, [&] { started = started || session.store().hasProcessingTask(); });
        if (!session.ui().click(QStringLiteral("processAllDeliveriesButton"))
            || !WindowDriver::waitUntil([&] { return started; }, 10000)) {
            say("the run did not start");
            outcome = 3;
        } else {
            say("run started");
            WindowDriver::waitUntil([&] { return terminated || !session.store().hasProcessingTask(); }, runLimit);
            if (terminated) {
                session.quit();
                say("quit");
            } else {
                session.waitUntilSettled();
                say("run ended");
            }
        }
        QObject::disconnect(following);
    }
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessarune"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessarune"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // As the program does: pool work still running at the end finishes while the application object stands.
    const auto poolWorkFinished = qScopeGuard(&PoolWork::waitForAll);
    const QStringList arguments = QCoreApplication::arguments();
    const SeededHome home(QDir::homePath());

    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("seed")) {
        const QString failure = home.seed({.serverURL = arguments.at(2), .userName = arguments.at(3), .password = {}});
        if (!failure.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(failure));
        return failure.isEmpty() ? 0 : 1;
    }
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String("run")) {
        std::fprintf(stderr, "usage: tessarune_test_launch seed <calendar server URL> <account name>\n"
                             "       tessarune_test_launch run <calendar password>\n");
        return 64;
    }

    const ApplicationLook look;
    return runOnce(home, arguments.at(2));
}
