#include "ArchiveStoreFixture.h"
#include "ReviewActionSupport.h"

#include "common/MessagesDatabaseFixture.h"
#include "common/TestMount.h"
#include "intake/MessagesDataSourceError.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "platform/core/DateFormats.h"
#include "platform/core/PoolWork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

// The user's files on a mount whose server stopped answering: the window's thread never waits for them,
// and a processing run stopped while its read of the Messages database hangs ends at once.
namespace {
// Its own names: the unity build puts this file beside others with helpers of the same names.
namespace stalled {

using ::PrintTo;
using Kind = ServiceConnectionState::Kind;

// Long beside every wait below: a call the mount holds ends by itself only after this.
constexpr std::chrono::seconds stallLimit(60);
// What counts as the window answering: far above any turn of the event loop, far below the stall.
constexpr qint64 answeringMilliseconds = 10000;
// Generous waits for what must happen.
constexpr int happensMilliseconds = 60000;

// The longest time the main thread's event loop went without serving its timer.
class MainThreadWatch
{
public:
    MainThreadWatch()
    {
        m_sinceLastTick.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestGap = std::max(m_longestGap, m_sinceLastTick.restart());
        });
        m_timer.start(20);
    }

    qint64 longestGapMilliseconds() const { return std::max(m_longestGap, m_sinceLastTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLastTick;
    qint64 m_longestGap = 0;
};

bool waitUntil(const std::function<bool()> &condition, int milliseconds = happensMilliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Keeps the event loop turning for a while; nothing is judged by it.
void keepTurning(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

// Presses 仅处理新收; true when a run started, whether or not it is still under way once the press returns.
bool startsARun(DeliveryStore &store)
{
    bool started = false;
    const QMetaObject::Connection following = QObject::connect(
        &store, &DeliveryStore::changed, [&] { started = started || store.hasProcessingTask(); });
    store.startProcessing(DeliveryProcessingScope::newMessages);
    QObject::disconnect(following);
    return started;
}

// A run of new messages, from its start to its end.
void runNewMessages(DeliveryStore &store)
{
    store.startProcessing(DeliveryProcessingScope::newMessages);
    ASSERT_TRUE(waitUntil([&] { return !store.hasProcessingTask(); }));
}

QString notAnsweringText()
{
    return MessagesDataSourceError(MessagesDataSourceError::Case::notAnswering).message();
}

// A run stopped while the mount holds its read: the stop lets the read go.
void stopARunWhoseReadTheMountHolds(DeliveryStore &store)
{
    store.startProcessing(DeliveryProcessingScope::newMessages);
    ASSERT_TRUE(waitUntil([] { return threadsWaitingIn(::getpid(), "request_wait_answer") > 0; }));
    store.cancelProcessing();
    ASSERT_TRUE(waitUntil([&] { return !store.hasProcessingTask(); }));
}

bool endedNotAnswered(const DeliveryStore &store)
{
    return store.syncState() == DeliverySyncState::failed(notAnsweringText());
}

// A run once the read a stop let go has returned: until then a run ends at once, the file not having answered.
void runNewMessagesOnceTheReadHasReturned(DeliveryStore &store)
{
    ASSERT_TRUE(waitUntil([&] {
        runNewMessages(store);
        return !endedNotAnswered(store);
    }));
}

QString courtText(int number)
{
    return QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初%1号张三：请查收送达文书 ").arg(number) + deliveryLink();
}

qint64 rowDate(int offset)
{
    return qint64(DateFormats::secondsSinceReferenceDate(QDateTime(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc())))
           + offset;
}

// The store's folders, and a share that mirrors `backing()` and stops answering while the test holds it.
class StalledMountTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(backing() + QStringLiteral("/案件/（2024）京0105民初100号张三诉李四")));
        ASSERT_TRUE(QDir().mkpath(backing() + QStringLiteral("/本案目录")));
        database = std::make_unique<MessagesDatabaseFixture>(backing() + QStringLiteral("/chat.db"));
        database->addHandle(1, QStringLiteral("+8612368"));
        database->addMessage({.rowID = 1, .handleID = 1, .date = rowDate(1), .text = courtText(100)});
        database->addMessage({.rowID = 2, .handleID = 1, .date = rowDate(2), .text = courtText(101)});
        if (TestMount::unavailableReason(TestMount::Kind::stalling).isEmpty()) {
            share = std::make_unique<TestMount>(TestMount::Kind::stalling, backing(),
                                                folders.root() + QStringLiteral("/Share"));
            ASSERT_TRUE(share->isMounted()) << share->skipReason().toStdString();
        }
    }

    // Whether this machine could mount the share.
    bool hasShare() const { return share != nullptr; }

    QString backing() const { return folders.root() + QStringLiteral("/backing"); }
    QString caseRoot() const { return share->path() + QStringLiteral("/案件"); }

    // A store reading the Messages database at `databasePath`, by default the one on the share.
    std::unique_ptr<DeliveryStore> makeStore(QList<DeliveryTask> tasks = {}, QString databasePath = {}) const
    {
        if (databasePath.isEmpty())
            databasePath = share->path() + QStringLiteral("/chat.db");
        DeliveryStoreServices services = folders.services();
        services.messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(databasePath));
        auto store = std::make_unique<DeliveryStore>(std::move(tasks), AppSafetySettings{}, services, true);
        DeliveryStoreTestAccess::setDownloadStep(*store, [](QUuid) -> QCoro::Task<> { co_return; });
        return store;
    }

    StoreFolders folders;
    std::unique_ptr<MessagesDatabaseFixture> database;
    // Goes before the folders it lies in, released and unmounted whatever the outcome.
    std::unique_ptr<TestMount> share;
};

TEST_F(StalledMountTest, CaseRootCheckedAtStartUpShowsCheckingAndIsIndexedOnceTheMountAnswers)
{
    if (!hasShare())
        GTEST_SKIP() << "no test mount on this machine: "
                     << TestMount::unavailableReason(TestMount::Kind::stalling).toStdString();
    {
        auto first = makeStore();
        awaitTask(first->prepareLocalServicesIfNeeded());
        awaitTask(first->chooseCaseRoot(caseRoot(), true));
        ASSERT_EQ(first->caseDirectoryConnectionState().kind, Kind::available)
            << first->caseDirectoryConnectionState().detail.toStdString();
    }

    share->stall(stallLimit);
    auto store = makeStore();
    const MainThreadWatch watch;
    QCoro::Task<> startingUp = store->prepareLocalServicesIfNeeded();
    EXPECT_TRUE(waitUntil([&] { return store->caseDirectoryConnectionState().kind == Kind::checking; }));
    keepTurning(1000);
    EXPECT_LT(watch.longestGapMilliseconds(), answeringMilliseconds) << "the window's thread waited for the mount";
    EXPECT_EQ(store->caseDirectoryConnectionState().kind, Kind::checking);
    EXPECT_FALSE(startingUp.isReady());

    share->release();
    awaitTask(std::move(startingUp));
    EXPECT_EQ(store->caseDirectoryConnectionState().kind, Kind::available)
        << store->caseDirectoryConnectionState().detail.toStdString();
    EXPECT_EQ(store->caseRootURL(), caseRoot());
    EXPECT_EQ(store->indexedCaseCount(), 1);
}

// A choice of the user's whose file lies on the held mount.
struct HeldChoiceRow {
    const char *name;
    // Starts the choice; `share` is the mount's path.
    std::function<QCoro::Task<>(DeliveryStore &store, QString share, QUuid taskID)> choose;
    // The connection state that shows the check, if any.
    std::function<std::optional<ServiceConnectionState>(const DeliveryStore &store)> shownState;
    std::function<void(const DeliveryStore &store, const QString &share, const QUuid &taskID)> expectChosen;
};

const HeldChoiceRow heldChoiceRows[] = {
    {.name = "caseRootChosen",
     .choose = [](DeliveryStore &store, QString share, QUuid) -> QCoro::Task<> {
         co_await store.chooseCaseRoot(share + QStringLiteral("/案件"), true);
     },
     .shownState = [](const DeliveryStore &store) -> std::optional<ServiceConnectionState> {
         return store.caseDirectoryConnectionState();
     },
     .expectChosen =
         [](const DeliveryStore &store, const QString &share, const QUuid &) {
             EXPECT_EQ(store.caseDirectoryConnectionState().kind, Kind::available)
                 << store.caseDirectoryConnectionState().detail.toStdString();
             EXPECT_EQ(store.caseRootURL(), share + QStringLiteral("/案件"));
             EXPECT_EQ(store.indexedCaseCount(), 1);
         }},
    {.name = "messagesDatabaseChosen",
     .choose = [](DeliveryStore &store, QString share, QUuid) -> QCoro::Task<> {
         co_await store.chooseMessagesDatabase(share + QStringLiteral("/chat.db"));
     },
     .shownState = [](const DeliveryStore &store) -> std::optional<ServiceConnectionState> {
         return store.messagesConnectionState();
     },
     .expectChosen =
         [](const DeliveryStore &store, const QString &share, const QUuid &) {
             EXPECT_EQ(store.messagesConnectionState().kind, Kind::available)
                 << store.messagesConnectionState().detail.toStdString();
             EXPECT_EQ(store.messagesDatabasePath(), share + QStringLiteral("/chat.db"));
         }},
    {.name = "archiveFolderChosenForOneTask",
     .choose = [](DeliveryStore &store, QString share, QUuid taskID) -> QCoro::Task<> {
         co_await store.selectArchiveTaskDirectory(share + QStringLiteral("/本案目录"), taskID);
     },
     .shownState = [](const DeliveryStore &) -> std::optional<ServiceConnectionState> { return std::nullopt; },
     .expectChosen =
         [](const DeliveryStore &store, const QString &share, const QUuid &taskID) {
             const std::optional<DeliveryTask> task = store.task(taskID);
             ASSERT_TRUE(task);
             EXPECT_EQ(task->matchedCasePath, share + QStringLiteral("/本案目录"));
             EXPECT_EQ(task->matchBasis, CaseMatchBasis::manualArchiveDirectory);
             EXPECT_TRUE(task->archiveDirectoryBookmarkData);
         }},
};

class HeldChoiceTest : public StalledMountTest, public testing::WithParamInterface<HeldChoiceRow> {};

TEST_P(HeldChoiceTest, KeepsTheWindowsThreadFreeAndCompletesOnceTheMountAnswers)
{
    if (!hasShare())
        GTEST_SKIP() << "no test mount on this machine: "
                     << TestMount::unavailableReason(TestMount::Kind::stalling).toStdString();
    const DeliveryTask downloaded = makeTask(1, DeliveryTaskStatus::downloaded);
    auto store = makeStore({downloaded});

    share->stall(stallLimit);
    const MainThreadWatch watch;
    QCoro::Task<> choosing = GetParam().choose(*store, share->path(), downloaded.id);
    keepTurning(1000);
    EXPECT_LT(watch.longestGapMilliseconds(), answeringMilliseconds) << "the window's thread waited for the mount";
    EXPECT_FALSE(choosing.isReady());
    if (const std::optional<ServiceConnectionState> shown = GetParam().shownState(*store)) {
        EXPECT_EQ(shown->kind, Kind::checking);
    }

    share->release();
    awaitTask(std::move(choosing));
    GetParam().expectChosen(*store, share->path(), downloaded.id);
    awaitTask(store->drained());
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldChoiceTest, testing::ValuesIn(heldChoiceRows),
                         [](const testing::TestParamInfo<HeldChoiceRow> &info) { return info.param.name; });

// A pipe where SQLite looks for a hot journal beside the database: opening it to read waits for a writer,
// as a read of a file on a mount that stopped answering waits. Released, every waiting reader goes on and
// the pipe is gone, so no later reader waits.
class JournalPipe
{
public:
    explicit JournalPipe(QString path) : m_path(std::move(path))
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0) << m_path.toStdString();
    }
    ~JournalPipe() { release(); }
    JournalPipe(const JournalPipe &) = delete;
    JournalPipe &operator=(const JournalPipe &) = delete;

    void release()
    {
        if (std::exchange(m_released, true))
            return;
        const QByteArray encoded = QFile::encodeName(m_path);
        // Open for both reading and writing, the pipe has a writer without waiting for a reader; readers
        // that got in read its end once it closes.
        const int held = ::open(encoded.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ::unlink(encoded.constData());
        if (held >= 0)
            ::close(held);
    }

private:
    QString m_path;
    bool m_released = false;
};

// Where the run's read of the Messages database hangs.
enum class HeldRead { accessCheckOnTheShare, pageReadOnTheShare, journalPipe };

struct HeldReadRow {
    const char *name;
    HeldRead read;
};

const HeldReadRow heldReadRows[] = {
    {.name = "accessCheckOnTheShare", .read = HeldRead::accessCheckOnTheShare},
    {.name = "pageReadOnTheShare", .read = HeldRead::pageReadOnTheShare},
    {.name = "journalPipe", .read = HeldRead::journalPipe},
};

class HeldReadTest : public StalledMountTest, public testing::WithParamInterface<HeldReadRow> {};

TEST_P(HeldReadTest, StopEndsTheRunAtOnceAndTheReadReturningLaterChangesNothing)
{
    const HeldRead held = GetParam().read;
    if (held != HeldRead::journalPipe && !hasShare())
        GTEST_SKIP() << "no test mount on this machine: "
                     << TestMount::unavailableReason(TestMount::Kind::stalling).toStdString();
    auto store = held == HeldRead::journalPipe ? makeStore({}, backing() + QStringLiteral("/chat.db")) : makeStore();
    awaitTask(store->prepareLocalServicesIfNeeded());

    std::unique_ptr<JournalPipe> pipe;
    bool holding = false;
    QMetaObject::Connection holdingPages;
    switch (held) {
    case HeldRead::accessCheckOnTheShare:
        share->stall(stallLimit);
        holding = true;
        break;
    case HeldRead::pageReadOnTheShare:
        // Held from the moment the access check has answered, before the pages are opened.
        holdingPages = QObject::connect(store.get(), &DeliveryStore::changed, [&] {
            if (!holding && store->messagesConnectionState().kind == Kind::available) {
                share->stall(stallLimit);
                holding = true;
            }
        });
        break;
    case HeldRead::journalPipe:
        pipe = std::make_unique<JournalPipe>(backing() + QStringLiteral("/chat.db-journal"));
        holding = true;
        break;
    }

    const MainThreadWatch watch;
    store->startProcessing(DeliveryProcessingScope::newMessages);
    ASSERT_TRUE(store->isProcessingDeliveries());
    ASSERT_TRUE(waitUntil([&] { return holding; }));
    keepTurning(1000);
    EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::syncing);

    QElapsedTimer stopping;
    stopping.start();
    store->cancelProcessing();
    ASSERT_TRUE(waitUntil([&] { return !store->hasProcessingTask(); }));
    EXPECT_LT(stopping.elapsed(), answeringMilliseconds) << "the stop waited for the read";
    EXPECT_LT(watch.longestGapMilliseconds(), answeringMilliseconds) << "the window's thread waited for the read";

    // Stopped as a run stopped after its sync ends, with nothing read: no task, no cursor, the sync's state as
    // before, and the file said not to answer while the read is held.
    ASSERT_TRUE(store->lastAutomationSummary());
    EXPECT_EQ(*store->lastAutomationSummary(),
              (DeliveryAutomationSummary{.sync = {.scope = DeliveryProcessingScope::newMessages}, .wasCancelled = true}));
    EXPECT_FALSE(store->isProcessingDeliveries());
    EXPECT_FALSE(store->activeProcessingScope());
    EXPECT_EQ(store->syncState(), DeliverySyncState::idle());
    EXPECT_EQ(store->messagesConnectionState(), ServiceConnectionState::failed(notAnsweringText()))
        << store->messagesConnectionState().detail.toStdString();
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_FALSE(QFile::exists(folders.cursorFile()));
    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().kind, AuditEventKind::messagesSynchronized);
    EXPECT_EQ(log.last().outcome, AuditOutcome::stopped);

    // The held read returns to nobody, and the row says by itself what it said before; the next run reads the
    // database as usual.
    QObject::disconnect(holdingPages);
    if (pipe)
        pipe->release();
    else
        share->release();
    EXPECT_TRUE(waitUntil([&] { return store->messagesConnectionState() == ServiceConnectionState::notChecked(); }))
        << store->messagesConnectionState().detail.toStdString();
    ASSERT_NO_FATAL_FAILURE(runNewMessagesOnceTheReadHasReturned(*store));
    EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::succeeded) << store->syncState().detail.toStdString();
    EXPECT_EQ(store->tasks().size(), 2);
    ASSERT_TRUE(store->lastAutomationSummary());
    EXPECT_FALSE(store->lastAutomationSummary()->wasCancelled);
    EXPECT_EQ(store->lastAutomationSummary()->sync.importedCount, 2);
    awaitTask(store->drained());
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldReadTest, testing::ValuesIn(heldReadRows),
                         [](const testing::TestParamInfo<HeldReadRow> &info) { return info.param.name; });

// Paints as the window does: Qt's raster conversions hand their pieces to Qt's shared pool and wait on the
// window's thread until they are done.
class MainThreadPainting
{
public:
    MainThreadPainting()
    {
        m_image.fill(Qt::darkCyan);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const QImage converted = m_image.convertToFormat(QImage::Format_RGB888);
            ++m_paintCount;
        });
        m_timer.start(50);
    }

    int paintCount() const { return m_paintCount; }

private:
    QImage m_image{1024, 1024, QImage::Format_ARGB32};
    QTimer m_timer;
    int m_paintCount = 0;
};

TEST_F(StalledMountTest, StopPressedAgainAndAgainHoldsOneThreadAndLeavesTheWindowAnswering)
{
    if (!hasShare())
        GTEST_SKIP() << "no test mount on this machine: "
                     << TestMount::unavailableReason(TestMount::Kind::stalling).toStdString();
    constexpr int stopCount = 10;
    const QByteArray heldByTheMount = "request_wait_answer";
    auto store = makeStore();
    awaitTask(store->prepareLocalServicesIfNeeded());

    share->stall(stallLimit);
    const MainThreadWatch watch;
    const MainThreadPainting painting;
    for (int stop = 0; stop < stopCount; ++stop) {
        SCOPED_TRACE(stop);
        ASSERT_TRUE(startsARun(*store));
        if (stop == 0) {
            // The mount holds this run's read: it is under way until stopped.
            ASSERT_TRUE(store->hasProcessingTask());
            ASSERT_TRUE(waitUntil([&] { return threadsWaitingIn(::getpid(), heldByTheMount) > 0; }));
            EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::syncing);
        }
        // A later run finds that read still held and ends by itself, perhaps before the press has returned;
        // one still under way is stopped.
        store->cancelProcessing();
        ASSERT_TRUE(waitUntil([&] { return !store->hasProcessingTask(); }));
        if (stop > 0) {
            // Ended as a failed read ends, without another read of the file.
            EXPECT_TRUE(endedNotAnswered(*store)) << store->syncState().detail.toStdString();
            EXPECT_EQ(store->messagesConnectionState().kind, Kind::failed);
            EXPECT_EQ(auditLogOf(folders).last().outcome, AuditOutcome::failed);
        }
        const int paintsBefore = painting.paintCount();
        EXPECT_TRUE(waitUntil([&] { return painting.paintCount() > paintsBefore + 1; }, answeringMilliseconds))
            << "the window's thread stopped painting";
        EXPECT_LE(threadsWaitingIn(::getpid(), heldByTheMount), 1);
    }
    EXPECT_LT(watch.longestGapMilliseconds(), answeringMilliseconds) << "the window's thread waited";
    EXPECT_TRUE(store->tasks().isEmpty());
    // Nor does choosing the same file again read it meanwhile: the choice says why.
    awaitTask(store->chooseMessagesDatabase(share->path() + QStringLiteral("/chat.db")));
    EXPECT_EQ(store->messagesConnectionState(), ServiceConnectionState::failed(notAnsweringText()));
    EXPECT_LE(threadsWaitingIn(::getpid(), heldByTheMount), 1);

    // Once the file answers, a run reads it as usual and takes each message once.
    share->release();
    ASSERT_NO_FATAL_FAILURE(runNewMessagesOnceTheReadHasReturned(*store));
    EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::succeeded) << store->syncState().detail.toStdString();
    ASSERT_TRUE(store->lastAutomationSummary());
    EXPECT_EQ(store->lastAutomationSummary()->sync.importedCount, 2);
    ASSERT_NO_FATAL_FAILURE(runNewMessages(*store));
    ASSERT_TRUE(store->lastAutomationSummary());
    EXPECT_EQ(store->lastAutomationSummary()->sync.importedCount, 0);
    QList<qint64> messageIDs;
    for (const DeliveryTask &task : store->tasks())
        messageIDs.append(task.messageID);
    std::sort(messageIDs.begin(), messageIDs.end());
    EXPECT_EQ(messageIDs, (QList<qint64>{1, 2}));
    awaitTask(store->drained());
}

// Which read of the Messages file the mount holds when a run is stopped, and what the 12368 row says once that
// read has returned.
struct LetGoReadRow {
    const char *name;
    // Whether a detail's read of its text holds the file, the run waiting for it; else the run's own read.
    bool heldByADetail;
    QString afterwards;
};

const LetGoReadRow letGoReadRows[] = {
    {"theRunsOwnRead", false, QStringLiteral("只读连接正常；未导入短信")},
    {"aDetailsRead", true, QStringLiteral("已按短信行号只读加载当前事项完整正文")},
};

class LetGoReadTest : public StalledMountTest, public testing::WithParamInterface<LetGoReadRow> {};

// After a run stopped while the mount holds a read of the file, with the mount still silent and nothing running,
// the 12368 row says the file has not answered, not what was checked before the silence, through a further run
// and a choice of the same file; once the file answers it says by itself what that read checked.
TEST_P(LetGoReadTest, TheRowSaysTheFileHasNotAnsweredUntilTheReadReturns)
{
    if (!hasShare())
        GTEST_SKIP() << "no test mount on this machine: "
                     << TestMount::unavailableReason(TestMount::Kind::stalling).toStdString();
    const DeliveryTask opened = makeTask(10);
    database->addMessage({.rowID = opened.messageID, .handleID = 1, .date = rowDate(10),
                          .text = courtText(int(opened.messageID))});
    auto store = makeStore({opened});
    awaitTask(store->checkMessagesConnection());
    ASSERT_EQ(store->messagesConnectionState(), ServiceConnectionState::available(QStringLiteral("只读连接正常；未导入短信")))
        << store->messagesConnectionState().detail.toStdString();

    share->stall(stallLimit);
    if (GetParam().heldByADetail) {
        store->own(store->loadMessageBody(opened.id, false));
        ASSERT_TRUE(waitUntil([] { return threadsWaitingIn(::getpid(), "request_wait_answer") > 0; }));
        store->startProcessing(DeliveryProcessingScope::newMessages);
        store->cancelProcessing();
        ASSERT_TRUE(waitUntil([&] { return !store->hasProcessingTask(); }));
        EXPECT_EQ(auditLogOf(folders).last().outcome, AuditOutcome::stopped);
    } else {
        ASSERT_NO_FATAL_FAILURE(stopARunWhoseReadTheMountHolds(*store));
    }
    const ServiceConnectionState notAnswered = ServiceConnectionState::failed(notAnsweringText());
    EXPECT_EQ(store->messagesConnectionState(), notAnswered) << store->messagesConnectionState().detail.toStdString();
    ASSERT_NO_FATAL_FAILURE(runNewMessages(*store));
    EXPECT_TRUE(endedNotAnswered(*store)) << store->syncState().detail.toStdString();
    EXPECT_EQ(store->messagesConnectionState(), notAnswered) << store->messagesConnectionState().detail.toStdString();
    awaitTask(store->chooseMessagesDatabase(share->path() + QStringLiteral("/chat.db")));
    EXPECT_EQ(store->messagesConnectionState(), notAnswered) << store->messagesConnectionState().detail.toStdString();
    EXPECT_EQ(threadsWaitingIn(::getpid(), "request_wait_answer"), 1);

    share->release();
    const ServiceConnectionState afterwards = ServiceConnectionState::available(GetParam().afterwards);
    EXPECT_TRUE(waitUntil([&] { return store->messagesConnectionState() == afterwards; }))
        << store->messagesConnectionState().detail.toStdString();
    awaitTask(store->drained());
}

INSTANTIATE_TEST_SUITE_P(Rows, LetGoReadTest, testing::ValuesIn(letGoReadRows),
                         [](const testing::TestParamInfo<LetGoReadRow> &info) { return info.param.name; });

// A detail opened while a read a stop let go has not returned says the file has not answered, takes no thread,
// and loads its text by itself once the file answers.
TEST_F(StalledMountTest, ADetailWaitingForAReadAStopLetGoLoadsByItselfOnceTheFileAnswers)
{
    if (!hasShare())
        GTEST_SKIP() << "no test mount on this machine: "
                     << TestMount::unavailableReason(TestMount::Kind::stalling).toStdString();
    const DeliveryTask opened = makeTask(10);
    database->addMessage({.rowID = opened.messageID, .handleID = 1, .date = rowDate(10),
                          .text = courtText(int(opened.messageID))});
    auto store = makeStore({opened});

    share->stall(stallLimit);
    ASSERT_NO_FATAL_FAILURE(stopARunWhoseReadTheMountHolds(*store));
    store->own(store->loadMessageBody(opened.id, false));
    EXPECT_EQ(store->messageBodyState(opened.id), MessageBodyLoadState::unavailable(notAnsweringText()))
        << store->messageBodyState(opened.id).text.toStdString();
    // Asked for again, by 重新读取, it waits on as it was.
    store->own(store->loadMessageBody(opened.id, true));
    EXPECT_EQ(store->messageBodyState(opened.id), MessageBodyLoadState::unavailable(notAnsweringText()));
    EXPECT_EQ(threadsWaitingIn(::getpid(), "request_wait_answer"), 1);

    share->release();
    EXPECT_TRUE(waitUntil([&] { return store->messageBodyState(opened.id).kind == MessageBodyLoadState::Kind::loaded; }))
        << store->messageBodyState(opened.id).text.toStdString();
    EXPECT_TRUE(store->messageBodyState(opened.id).text.contains(*opened.caseNumber))
        << store->messageBodyState(opened.id).text.toStdString();
    awaitTask(store->drained());
}

// What follows a clearing of the local records while a switch reads the file it switches to, and what the
// row then says.
struct ClearedSwitchRow {
    const char *name;
    enum class Then { nothing, chooseAnotherFile, checkTheFileInUse } then;
    QString row;
    bool failed;
    // Whether the file in use afterwards is the other local file; else the one in use before.
    bool switchedToTheOther;
    int importedByTheNextRun;
};

const ClearedSwitchRow clearedSwitchRows[] = {
    {"nothingElse", ClearedSwitchRow::Then::nothing,
     QStringLiteral("读取所选数据库期间本地记录已清除，未更换 Messages 数据库；请重新选择。"), true, false, 2},
    {"anotherFileChosen", ClearedSwitchRow::Then::chooseAnotherFile, QStringLiteral("只读连接正常；未导入短信"),
     false, true, 1},
    {"theFileInUseChecked", ClearedSwitchRow::Then::checkTheFileInUse, QStringLiteral("只读连接正常；未导入短信"),
     false, false, 2},
};

class ClearedSwitchTest : public StalledMountTest, public testing::WithParamInterface<ClearedSwitchRow> {};

// Local records cleared while a switch reads the file it switches to: the switch, planned for the records that
// went, writes nothing into the emptied data folder and says so unless a later choice or check has the row by
// the time its read returns; the next run reads every message of the file then in use.
TEST_P(ClearedSwitchTest, TheDroppedSwitchWritesNothingAndLeavesALaterStateAlone)
{
    if (!hasShare())
        GTEST_SKIP() << "no test mount on this machine: "
                     << TestMount::unavailableReason(TestMount::Kind::stalling).toStdString();
    const ClearedSwitchRow &row = GetParam();
    const QString inUse = backing() + QStringLiteral("/chat.db");
    const QString other = folders.root() + QStringLiteral("/chat-b.db");
    {
        MessagesDatabaseFixture otherDatabase(other);
        otherDatabase.addHandle(1, QStringLiteral("+8612368"));
        otherDatabase.addMessage({.rowID = 1, .handleID = 1, .date = rowDate(1), .text = courtText(200)});
    }
    auto store = makeStore({}, inUse);
    awaitTask(store->prepareLocalServicesIfNeeded());
    ASSERT_NO_FATAL_FAILURE(runNewMessages(*store));
    ASSERT_EQ(store->tasks().size(), 2);

    share->stall(stallLimit);
    store->own(store->chooseMessagesDatabase(share->path() + QStringLiteral("/chat.db")));
    ASSERT_TRUE(waitUntil([&] { return threadsWaitingIn(::getpid(), "request_wait_answer") > 0; }));
    awaitTask(store->clearLocalRecords());
    EXPECT_TRUE(store->tasks().isEmpty()) << store->localDataMaintenanceMessage().value_or(QString()).toStdString();
    switch (row.then) {
    case ClearedSwitchRow::Then::nothing:
        break;
    case ClearedSwitchRow::Then::chooseAnotherFile:
        awaitTask(store->chooseMessagesDatabase(other));
        break;
    case ClearedSwitchRow::Then::checkTheFileInUse:
        awaitTask(store->checkMessagesConnection());
        break;
    }
    share->release();
    ASSERT_TRUE(waitUntil([] { return threadsWaitingIn(::getpid(), "request_wait_answer") == 0; }));
    awaitTask(store->drained());

    const ServiceConnectionState expected =
        row.failed ? ServiceConnectionState::failed(row.row) : ServiceConnectionState::available(row.row);
    EXPECT_EQ(store->messagesConnectionState(), expected) << store->messagesConnectionState().detail.toStdString();
    const QString expectedFile = row.switchedToTheOther ? other : inUse;
    EXPECT_EQ(store->messagesDatabasePath(), expectedFile);
    EXPECT_EQ(QFileInfo::exists(folders.cursorFile()), row.switchedToTheOther);
    ASSERT_NO_FATAL_FAILURE(runNewMessages(*store));
    ASSERT_TRUE(store->lastAutomationSummary());
    EXPECT_EQ(store->lastAutomationSummary()->sync.importedCount, row.importedByTheNextRun);
    awaitTask(store->drained());
}

INSTANTIATE_TEST_SUITE_P(Rows, ClearedSwitchTest, testing::ValuesIn(clearedSwitchRows),
                         [](const testing::TestParamInfo<ClearedSwitchRow> &info) { return info.param.name; });

// Details opened one after another while the mount that holds the Messages file does not answer: one reads,
// waiting for the file, and the others wait for that read without a thread, as loading, so the threads stay
// free and a delivery is filed into a local case root meanwhile. Once the file answers, each text loads by itself.
TEST_F(StalledMountTest, DetailsOpenedWhileTheFileDoesNotAnswerHoldOneThreadAndFilingGoesOn)
{
    if (!hasShare())
        GTEST_SKIP() << "no test mount on this machine: "
                     << TestMount::unavailableReason(TestMount::Kind::stalling).toStdString();
    const QByteArray heldByTheMount = "request_wait_answer";
    // More details than the pool has threads: each holding one would leave none for the filing.
    const int detailCount = PoolWork::concurrentPool()->maxThreadCount() + 2;
    ArchiveStoreFixture local;
    local.makeCaseFolder(1);
    const DeliveryTask downloaded = local.downloadedTask(1, {QStringLiteral("传票.pdf")});
    QList<DeliveryTask> tasks{downloaded};
    for (int detail = 0; detail < detailCount; ++detail) {
        const DeliveryTask task = makeTask(10 + detail);
        database->addMessage({.rowID = task.messageID, .handleID = 1, .date = rowDate(10 + detail),
                              .text = courtText(int(task.messageID))});
        tasks.append(task);
    }
    local.messagesDataSource =
        std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(share->path() + QStringLiteral("/chat.db")));
    auto store = local.makeStore(tasks);
    local.authorizeCaseRoot(*store);
    if (HasFatalFailure())
        return;

    share->stall(std::chrono::seconds(2 * happensMilliseconds / 1000));
    for (int detail = 1; detail <= detailCount; ++detail)
        store->own(store->loadMessageBody(tasks.at(detail).id, false));
    ASSERT_TRUE(waitUntil([&] { return threadsWaitingIn(::getpid(), heldByTheMount) > 0; }));
    for (int detail = 1; detail <= detailCount; ++detail)
        EXPECT_EQ(store->messageBodyState(tasks.at(detail).id), MessageBodyLoadState::loading())
            << detail << " " << store->messageBodyState(tasks.at(detail).id).text.toStdString();
    EXPECT_EQ(threadsWaitingIn(::getpid(), heldByTheMount), 1);
    // A run meanwhile waits for that read without a thread of its own, and its stop ends it at once.
    store->startProcessing(DeliveryProcessingScope::newMessages);
    EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::syncing);
    store->cancelProcessing();
    ASSERT_TRUE(waitUntil([&] { return !store->hasProcessingTask(); }));
    EXPECT_EQ(auditLogOf(local.folders).last().outcome, AuditOutcome::stopped);
    EXPECT_EQ(threadsWaitingIn(::getpid(), heldByTheMount), 1);

    store->own(store->archiveTask(downloaded.id, false));
    EXPECT_TRUE(waitUntil([&] { return store->task(downloaded.id)->status == DeliveryTaskStatus::completed; }))
        << store->task(downloaded.id)->auditNote.toStdString();
    EXPECT_TRUE(QFileInfo::exists(local.caseFolder(1) + QStringLiteral("/传票.pdf")));
    EXPECT_EQ(store->messageBodyState(tasks.at(1).id).kind, MessageBodyLoadState::Kind::loading);

    share->release();
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(tasks.cbegin() + 1, tasks.cend(), [&](const DeliveryTask &task) {
            return store->messageBodyState(task.id).kind == MessageBodyLoadState::Kind::loaded;
        });
    }));
    for (int detail = 1; detail <= detailCount; ++detail) {
        const MessageBodyLoadState loaded = store->messageBodyState(tasks.at(detail).id);
        EXPECT_TRUE(loaded.text.contains(*tasks.at(detail).caseNumber)) << detail << " " << loaded.text.toStdString();
    }
    awaitTask(store->drained());
}

} // namespace stalled
} // namespace
