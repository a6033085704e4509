// From an empty event loop to the first painted main window, on the live store over a task file of
// 10 000 tasks and an audit log of 100 000 lines, with the start-up preparation done: what a user waits
// for after the process is up. Goal: under one second on one core (run it under `taskset -c 0`).

#include "app/MainWindow.h"
#include "app/RootView.h"
#include "app/TessaruneApp.h"
#include "intake/CourtMessageParser.h"
#include "model/AuditEvent.h"
#include "model/DeliveryTask.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppFonts.h"
#include "ui/services/SoftwareUpdateController.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Points HOME and the XDG folders at a temporary directory, writes the task file and audit log
// there, then times the live store starting on them. Each iteration builds a new store,
// application and window, runs the event loop until the preparation coroutine has ended, then
// requests one more paint and waits until the event filter has counted it. The environment has to
// be set before the store looks for its folders, and the data files have to exist before the first
// iteration, since all iterations share them.
constexpr int taskCount = 10000;
constexpr int auditLineCount = 100000;

// Index 7, for example, gives case number 10007, message 1007, a receipt time of 09:10 UTC (7 ×
// 600 s after 08:00) and, as 7 % 5 is 2, the status ignored. Over the full list that makes 2 000
// tasks each pending, ready and ignored, and 4 000 completed.
DeliveryTask benchTask(int index)
{
    const QString caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(10000 + index);
    return DeliveryTask{
        .id = QUuid::createUuid(),
        .messageID = 1000 + index,
        .receivedAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc()).addSecs(600LL * index),
        .sender = QStringLiteral("12368"),
        .courtName = QStringLiteral("北京市朝阳区人民法院"),
        .caseNumber = caseNumber,
        .partyNames = QStringList{QStringLiteral("张三"), QStringLiteral("北京某某科技有限公司")},
        // Stored as the store keeps links, so loading repairs and migrates nothing.
        .originalURL = CourtMessageParser::normalizedDeliveryLink(
            QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
                           "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff")),
        .sourceMessageBody = QStringLiteral("【北京市朝阳区人民法院】张三，本院受理%1一案，请查收送达文书。").arg(caseNumber),
        .status = index % 5 == 0 ? DeliveryTaskStatus::pendingReview
                 : index % 5 == 1 ? DeliveryTaskStatus::readyToDownload
                 : index % 5 == 2 ? DeliveryTaskStatus::ignored
                                  : DeliveryTaskStatus::completed,
    };
}

void writeDataFiles(const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    QFile::setPermissions(dataFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QList<DeliveryTask> tasks;
    tasks.reserve(taskCount);
    for (int index = 0; index < taskCount; ++index)
        tasks.append(benchTask(index));
    QFile taskFile(dataFolder + QLatin1Char('/') + JSONDeliveryTaskStore::fileName());
    taskFile.open(QIODevice::WriteOnly);
    taskFile.write(DeliveryTask::encodeList(tasks));
    taskFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QFile auditFile(dataFolder + QLatin1Char('/') + JSONLAuditStore::fileName());
    auditFile.open(QIODevice::WriteOnly);
    for (int line = 0; line < auditLineCount; ++line) {
        const DeliveryTask &task = tasks.at(line % taskCount);
        const AuditEvent event{.id = QUuid::createUuid(),
                               .occurredAt = task.receivedAt.addSecs(line % 60),
                               .kind = AuditEventKind::messagesSynchronized,
                               .outcome = AuditOutcome::succeeded,
                               .taskID = task.id,
                               .caseNumber = task.caseNumber};
        auditFile.write(event.encodeLine());
    }
    // Both files are flushed and closed when their QFile objects go out of scope on return, so
    // they are complete before a store opens them.
    auditFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Runs the event loop until the condition holds or the time is up.
template<typename Condition>
bool waitFor(Condition condition, int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is tested before the clock, so one that already holds succeeds without running
    // any events. The limit is checked only between rounds of events, so a slow handler can
    // overrun it.
    while (!condition()) {
        if (elapsed.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Counts paints of a widget.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on; true would swallow the paint and leave the view
        // undrawn.
        return false;
    }
};

void firstPaintedWindow(benchmark::State &state)
{
    for (auto _ : state) {
        // Declared before the application, which takes references to the store and updater, so
        // that it is destroyed first.
        const std::unique_ptr<DeliveryStore> store = DeliveryStore::live();
        const std::unique_ptr<SoftwareUpdateController> updater = SoftwareUpdateController::live(false);
        // The window's own start-up task runs the same preparation; here it is awaited to see its end.
        TessaruneApp app(*store, *updater, true);
        MainWindow *window = app.openMainWindow();
        PaintCounter counter;
        window->rootView()->installEventFilter(&counter);
        bool prepared = false;
        // The lambda captures nothing and takes references instead, so the suspended coroutine
        // relies only on the store and the flag, which both outlive the task.
        const auto prepare = [](DeliveryStore &preparing, bool &done) -> QCoro::Task<> {
            co_await preparing.prepareLocalServicesIfNeeded();
            done = true;
        };
        QCoro::Task<> preparation = prepare(*store, prepared);
        // Painted with the prepared task list: the first paint after the preparation finished.
        if (!waitFor([&] { return prepared; }, 180000)) {
            std::fprintf(stderr, "tasks %lld audit %d\n", static_cast<long long>(store->tasks().size()), int(store->auditConnectionState().kind));
            state.SkipWithError("the start-up preparation did not finish");
            break;
        }
        // Paints made while the list was still loading are left out: if 2 were counted so far, the
        // wait below ends at the third.
        const int paintsBefore = counter.paints;
        // This only schedules a repaint; the painting happens while waitFor runs the event loop.
        window->rootView()->update();
        waitFor([&] { return counter.paints > paintsBefore; }, 10000);
        state.PauseTiming();
        // An empty or partial list would paint sooner and give a flattering time, so a wrong count
        // fails the run.
        if (store->tasks().size() != taskCount) {
            std::fprintf(stderr, "loaded %lld tasks\n", static_cast<long long>(store->tasks().size()));
            state.SkipWithError("the task file was not loaded");
            break;
        }
        window->close();
        // Objects handed to deleteLater are deleted here, outside the timing, rather than left
        // over for the next iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

BENCHMARK(firstPaintedWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tessarune-bench-home-XXXXXX"));
    const QByteArray homePath = QFile::encodeName(home.path());
    qputenv("HOME", homePath);
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    // A platform chosen by the caller is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QStringLiteral("Tessarune"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessarune"));
    // Qt requires this attribute to be set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setFont(AppFonts::applicationFont());
    // Has to lie under the XDG_DATA_HOME set above.
    writeDataFiles(home.path() + QStringLiteral("/.local/share/泰萨伦"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
