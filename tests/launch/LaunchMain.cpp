// The application as a launch builds it (the store wired as the live one, the main window, the styles,
// fonts and translations) on a seeded home, with the court site and the calendar server of a test in
// place of the real ones. Once the window is up it does one thing as a user does and ends when that has
// ended: `open` does nothing more, its work is the start-up's; `run` clicks "完整处理"; `paste` pastes the seeded message the Messages database lacks and clicks
// "导入并继续处理"; `rearchive` opens that message's task from the dashboard and clicks its archive button
// once it offers "重新归档"; `switch` chooses another Messages file in the settings ("选择数据库…", the file
// picked in the panel). It says on its output when the window is up and when the work started and
// ended, so a test can kill it at a moment of its choosing and start it again. With `hold-recognition`,
// reading the documents of the named case never ends, and it says "recognition held" when that began;
// with `hold-switch`, the switch stops at that file step (HeldLocalStores) and it says "switch held".
// `choose`, once the given go file exists, opens the chooser of the Messages file or of the case root in the
// settings, says "chooser open", picks the given file or folder in it, says "chosen" once the store took it,
// and opens the chooser once more, saying "chooser open again"; it then waits to be asked to end.
// Asked to end (SIGTERM) once the work has started, it quits as the program does and says so; its quit
// lasts at most TESSARUNE_TEST_QUIT_BOUND_SECONDS when that is set, else the program's bound.
//
// usage: tessarune_test_launch seed <calendar server URL> <account name>
//        tessarune_test_launch open|run|paste|rearchive <calendar password> [hold-recognition <case number>]
//        tessarune_test_launch switch <calendar password> <Messages file> [hold-switch cursor|tasks|setting]
//        tessarune_test_launch choose <calendar password> messages|caseRoot <file or folder> <go file>
// All read the home from HOME and the XDG variables.

#include "HeldSummonsRecognizer.h"
#include "SeededHome.h"

#include "common/AwaitTask.h"
#include "common/CourtDeliverySite.h"
#include "common/CourtSiteProxyFactory.h"
#include "common/FakeAccountPrompt.h"
#include "common/HeldLocalStores.h"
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
#include "platform/lifecycle/ProcessEnd.h"
#include "platform/lifecycle/SingleInstance.h"
#include "platform/lifecycle/TerminationSignals.h"
#include "platform/lifecycle/UnheldLockFile.h"
#include "store/DeliveryStore.h"

#include <QApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int runLimit = 600000;

// The program's own bound, unless a test needs the quit to last longer (to launch again meanwhile).
std::chrono::milliseconds quitBound()
{
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("TESSARUNE_TEST_QUIT_BOUND_SECONDS", &given);
    return given ? std::chrono::seconds(seconds) : ProcessEnd::quitBound;
}

void say(const char *line)
{
    std::printf("tessarune-launch: %s\n", line);
    std::fflush(stdout);
}

// What the launch does once its window is up.
enum class Action { open, processAll, paste, rearchive, switchDatabase, choose };

// The settings' chooser that `choose` works.
enum class Chooser { messagesDatabase, caseRoot };

// What the launch is asked to do, and where it stops if asked to.
struct Request {
    Action action = Action::processAll;
    QString password {};
    std::optional<QString> heldCaseNumber {};
    QString messagesFile {};
    std::optional<HeldLocalStores::Step> heldSwitchStep {};
    Chooser chooser = Chooser::messagesDatabase;
    QString chosenPath {};
    QString goFile {};
};

std::unique_ptr<DeliveryStore> liveStore(const CourtDeliverySite &site, const CalDAVAccount &account,
                                         const Request &request, std::shared_ptr<HeldLocalStores> &switchHold)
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
    DeliveryStoreServices services = parts.services(files);
    if (request.heldCaseNumber)
        services.summonsRecognizer = std::make_shared<HeldSummonsRecognizer>(
            services.summonsRecognizer, *request.heldCaseNumber, [] { say("recognition held"); });
    if (request.heldSwitchStep) {
        switchHold = std::make_shared<HeldLocalStores>(services.messagesCursorStore, services.taskStore,
                                                        *request.heldSwitchStep, [] { say("switch held"); });
        services.messagesCursorStore = switchHold;
        services.taskStore = switchHold;
    }
    return std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, services, true);
}

std::optional<QUuid> pastedTaskID(const DeliveryStore &store)
{
    for (const DeliveryTask &task : store.tasks()) {
        if (task.caseNumber == SeededHome::pastedCaseNumber)
            return task.id;
    }
    return std::nullopt;
}

// Clicks "完整处理"; true once the run started.
bool startProcessingAll(MainWindowSession &session)
{
    bool started = false;
    const QMetaObject::Connection following = QObject::connect(
        &session.store(), &DeliveryStore::changed, [&] { started = started || session.store().hasProcessingTask(); });
    const bool clicked = session.ui().click(QStringLiteral("processAllDeliveriesButton"))
                         && WindowDriver::waitUntil([&] { return started; }, 10000);
    QObject::disconnect(following);
    return clicked;
}

// Pastes the seeded message on the dashboard and imports it; true once its task is there.
bool importPastedMessage(MainWindowSession &session)
{
    if (!session.select(AppSection::dashboard) || !session.ui().click(QStringLiteral("pasteMessageButton")))
        return false;
    QApplication::clipboard()->setText(SeededHome::pastedMessage());
    return session.ui().click(QStringLiteral("pasteFromClipboardButton"))
           && session.ui().click(QStringLiteral("importMessageButton"))
           && WindowDriver::waitUntil([&] { return pastedTaskID(session.store()).has_value(); }, 10000);
}

// Opens the pasted message's task from the dashboard and clicks "重新归档"; true once clicked.
bool rearchivePastedTask(MainWindowSession &session)
{
    if (!session.select(AppSection::dashboard))
        return false;
    auto *table = session.ui().find<QAbstractItemView>(QStringLiteral("recentDeliveriesTable"));
    const int row = table ? WindowDriver::rowContaining(table, SeededHome::pastedCaseNumber) : -1;
    if (row < 0)
        return false;
    WindowDriver::clickRow(table, row);
    const QString button = QStringLiteral("detailAction-archive");
    return WindowDriver::waitUntil([&] { return session.ui().text(button) == QStringLiteral("重新归档"); }, 10000)
           && session.ui().click(button);
}

// The panel's confirm button.
QAbstractButton *confirmButton(const QFileDialog &panel)
{
    const auto *buttons = panel.findChild<QDialogButtonBox *>();
    if (!buttons)
        return nullptr;
    for (QAbstractButton *button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    }
    return nullptr;
}

// The path written into the panel's name field, which the panel takes as the choice whatever the list
// shows; false when it has none.
bool typeIntoPanel(QFileDialog &panel, const QString &path)
{
    auto *name = panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name)
        return false;
    name->setText(path);
    return true;
}

// Settings: "选择数据库…", the file picked in the panel and confirmed, as a user does; true once the store
// took the choice. The hold, if any, counts the writes from the confirmation on.
bool chooseMessagesDatabase(MainWindowSession &session, const QString &path, HeldLocalStores *hold)
{
    const auto checking = [&] {
        return session.store().messagesConnectionState().kind == ServiceConnectionState::Kind::checking;
    };
    if (!session.select(AppSection::settings) || !WindowDriver::waitUntil([&] { return !checking(); }, 10000)
        || !session.ui().click(QStringLiteral("chooseMessagesDatabaseButton")))
        return false;
    QFileDialog *panel = nullptr;
    if (!WindowDriver::waitUntil([&] { return (panel = session.ui().find<QFileDialog>(QString())) != nullptr; }, 10000))
        return false;
    if (!typeIntoPanel(*panel, path))
        return false;
    QAbstractButton *confirm = confirmButton(*panel);
    if (!confirm || !WindowDriver::waitUntil([&] { return confirm->isEnabled(); }, 10000))
        return false;
    if (hold)
        hold->arm();
    WindowDriver::click(confirm);
    return WindowDriver::waitUntil([&] { return checking() || session.store().messagesDatabasePath() == path; }, 10000);
}

// Settings: once `goFile` exists, the chooser opened, `path` picked in it and confirmed, and the chooser opened
// once more, as a user does, whatever the file or folder the chooser starts at does; true once the chooser
// is open again.
bool chooseElsewhere(MainWindowSession &session, Chooser chooser, const QString &path, const QString &goFile)
{
    const QString button = chooser == Chooser::messagesDatabase ? QStringLiteral("chooseMessagesDatabaseButton")
                                                                : QStringLiteral("caseRootButton");
    const auto chosen = [&] {
        return chooser == Chooser::messagesDatabase ? session.store().messagesDatabasePath() == path
                                                    : session.store().caseRootURL() == path;
    };
    const auto openPanel = [&]() -> QFileDialog * {
        QFileDialog *panel = nullptr;
        if (!session.ui().click(button)
            || !WindowDriver::waitUntil([&] { return (panel = session.ui().find<QFileDialog>(QString())) != nullptr; },
                                        60000))
            return nullptr;
        return panel;
    };
    if (!session.select(AppSection::settings)
        || !WindowDriver::waitUntil([&] { return QFileInfo::exists(goFile); }, runLimit))
        return false;
    QFileDialog *panel = openPanel();
    if (!panel)
        return false;
    say("chooser open");
    if (!typeIntoPanel(*panel, path))
        return false;
    QAbstractButton *confirm = confirmButton(*panel);
    if (!confirm || !WindowDriver::waitUntil([&] { return confirm->isEnabled(); }, 10000))
        return false;
    WindowDriver::click(confirm);
    if (!WindowDriver::waitUntil(chosen, 60000))
        return false;
    say("chosen");
    if (!WindowDriver::waitUntil([&] { return session.ui().find<QFileDialog>(QString()) == nullptr; }, 10000)
        || !openPanel())
        return false;
    say("chooser open again");
    return true;
}

// The switch has ended, made or refused.
bool switchEnded(const DeliveryStore &store, const QString &path)
{
    const ServiceConnectionState state = store.messagesConnectionState();
    return state.kind != ServiceConnectionState::Kind::checking
           && (store.messagesDatabasePath() == path || state.kind == ServiceConnectionState::Kind::failed);
}

bool isWorking(const DeliveryStore &store, const QUuid &taskID)
{
    return store.downloadState(taskID).kind == CourtDownloadState::Kind::working
           || store.archiveState(taskID).kind == CaseArchiveState::Kind::working;
}

int runOnce(const SeededHome &home, const Request &request, SingleInstance &singleInstance)
{
    const Action action = request.action;
    // As a launch does: the data folder is taken before anything reads it.
    // The program's own wait: a bound lengthened for a test lengthens only that copy's quit.
    const SingleInstance::Claim claim =
        singleInstance.claim(SingleInstance::runningCopyAnswerTime, SingleInstance::quittingCopyEndTime);
    if (claim == SingleInstance::Claim::activatedRunning || claim == SingleInstance::Claim::runningUnreachable) {
        say("another copy runs on the data folder");
        return 4;
    }
    // As the program does: holding the folder, it takes over a settings lock that a killed copy left.
    if (claim == SingleInstance::Claim::primary)
        UnheldLockFile::remove(QSettings().fileName() + QStringLiteral(".lock"));
    QSettings settings;
    std::optional<CalDAVAccount> account = CalendarAccountSettings(settings).account();
    if (!account) {
        say("the home holds no calendar account");
        return 2;
    }
    account->password = request.password;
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
        std::shared_ptr<HeldLocalStores> switchHold;
        MainWindowSession session(liveStore(site, *account, request, switchHold));
        say("window up");
        const bool started = action == Action::open         ? true
                             : action == Action::processAll ? startProcessingAll(session)
                             : action == Action::paste      ? importPastedMessage(session)
                             : action == Action::rearchive ? rearchivePastedTask(session)
                             : action == Action::choose
                                 ? chooseElsewhere(session, request.chooser, request.chosenPath, request.goFile)
                                 : chooseMessagesDatabase(session, request.messagesFile, switchHold.get());
        if (!started) {
            say("the run did not start");
            outcome = 3;
        } else {
            say("run started");
            const std::optional<QUuid> pasted = pastedTaskID(session.store());
            WindowDriver::waitUntil(
                [&] {
                    if (terminated || action == Action::choose)
                        return terminated;
                    if (action == Action::switchDatabase)
                        return switchEnded(session.store(), request.messagesFile);
                    return !session.store().hasProcessingTask()
                           && (action == Action::processAll || !pasted || !isWorking(session.store(), *pasted));
                },
                runLimit);
            if (terminated) {
                // As the program does: from the quit on, the process ends within the bound.
                ProcessEnd::endWithin(quitBound());
                PoolWork::requestStop();
                session.quit();
                say("quit");
            } else if (action == Action::switchDatabase
                       && session.store().messagesDatabasePath() != request.messagesFile) {
                say("the switch was refused");
                outcome = 3;
            } else {
                session.waitUntilSettled();
                say("run ended");
            }
        }
    }
    // As the program does: from the window's end on, a launch waits for this copy to end.
    singleInstance.stopAnswering();
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    // The data folder stays claimed until the last worker has returned.
    PoolWork::waitForAll();
    return outcome;
}

int launch(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessarune"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessarune"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // As the program does: the data folder is let go of after the application's teardown.
    SingleInstance singleInstance(LocalDataMaintenanceService::defaultApplicationSupportRoot());
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const SeededHome home(QDir::homePath());

    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("seed")) {
        const QString failure = home.seed({.serverURL = arguments.at(2), .userName = arguments.at(3), .password = {}});
        if (!failure.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(failure));
        return failure.isEmpty() ? 0 : 1;
    }
    const QMap<QString, Action> actions{{QStringLiteral("open"), Action::open},
                                        {QStringLiteral("run"), Action::processAll},
                                        {QStringLiteral("paste"), Action::paste},
                                        {QStringLiteral("rearchive"), Action::rearchive},
                                        {QStringLiteral("switch"), Action::switchDatabase},
                                        {QStringLiteral("choose"), Action::choose}};
    const QMap<QString, Chooser> choosers{{QStringLiteral("messages"), Chooser::messagesDatabase},
                                          {QStringLiteral("caseRoot"), Chooser::caseRoot}};
    const QMap<QString, HeldLocalStores::Step> switchSteps{{QStringLiteral("cursor"), HeldLocalStores::Step::cursorWritten},
                                                            {QStringLiteral("tasks"), HeldLocalStores::Step::taskFileWritten},
                                                            {QStringLiteral("setting"), HeldLocalStores::Step::settingWritten}};
    std::optional<Request> request;
    if (arguments.size() >= 3 && actions.contains(arguments.at(1))) {
        const Action action = actions.value(arguments.at(1));
        const QStringList rest = arguments.mid(3);
        if (action == Action::choose) {
            if (rest.size() == 3 && choosers.contains(rest.at(0)))
                request = Request{.action = action,
                                  .password = arguments.at(2),
                                  .chooser = choosers.value(rest.at(0)),
                                  .chosenPath = rest.at(1),
                                  .goFile = rest.at(2)};
        } else if (action != Action::switchDatabase && rest.isEmpty())
            request = Request{.action = action, .password = arguments.at(2)};
        else if (action != Action::switchDatabase && rest.size() == 2 && rest.at(0) == QLatin1String("hold-recognition"))
            request = Request{.action = action, .password = arguments.at(2), .heldCaseNumber = rest.at(1)};
        else if (action == Action::switchDatabase && rest.size() == 1)
            request = Request{.action = action, .password = arguments.at(2), .messagesFile = rest.at(0)};
        else if (action == Action::switchDatabase && rest.size() == 3 && rest.at(1) == QLatin1String("hold-switch")
                 && switchSteps.contains(rest.at(2)))
            request = Request{.action = action,
                              .password = arguments.at(2),
                              .messagesFile = rest.at(0),
                              .heldSwitchStep = switchSteps.value(rest.at(2))};
    }
    if (!request) {
        std::fprintf(stderr, "usage: tessarune_test_launch seed <calendar server URL> <account name>\n"
                             "       tessarune_test_launch open|run|paste|rearchive <calendar password>"
                             " [hold-recognition <case number>]\n"
                             "       tessarune_test_launch switch <calendar password> <Messages file>"
                             " [hold-switch cursor|tasks|setting]\n"
                             "       tessarune_test_launch choose <calendar password> messages|caseRoot"
                             " <file or folder> <go file>\n");
        return 64;
    }

    const ApplicationLook look;
    return runOnce(home, *request, singleInstance);
}

} // namespace

int main(int argc, char **argv)
{
    ProcessEnd::endNow(launch(argc, argv));
}
