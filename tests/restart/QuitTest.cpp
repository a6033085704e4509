#include "LaunchedProgram.h"
#include "SeededHome.h"

#include "common/CourtDocumentTexts.h"
#include "common/HeldFifo.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestMount.h"
#include "common/TestSupport.h"
#include "model/JSONLAuditStore.h"
#include "platform/lifecycle/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int quitTimeout = 180000;
// The program's quit ends within a few seconds whatever its workers do; ten times that leaves room for a
// busy machine, and a quit that waited for them would not end at all while they are held.
constexpr int boundedQuitTimeout = 30000;
// Where the seeded account's calendar would be: nothing listens there.
const QString noCalendarServer = QStringLiteral("http://127.0.0.1:9/");

// Tells when a file whose name ends so in one of the folders is opened, by whoever opens it (inotify's
// open events).
class OpenWatch
{
public:
    OpenWatch(const QStringList &folders, QString nameEnding)
        : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_nameEnding(std::move(nameEnding))
    {
        for (const QString &folder : folders)
            ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenWatch() { ::close(m_descriptor); }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_descriptor >= 0; }

    bool sawOpen()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(m_descriptor, buffer, sizeof buffer)) > 0) {
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                if (!(event->mask & IN_ISDIR) && event->len > 0
                    && QFile::decodeName(event->name).endsWith(m_nameEnding))
                    m_sawOpen = true;
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_sawOpen;
    }

private:
    int m_descriptor;
    QString m_nameEnding;
    bool m_sawOpen = false;
};

class QuitTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void seed(const QString &calendarURL, const QString &userName)
    {
        LaunchedProgram seeding(home, {QStringLiteral("seed"), calendarURL, userName});
        ASSERT_TRUE(seeding.waitForEnd(60000));
        ASSERT_TRUE(seeding.exitedWithSuccess()) << seeding.report();
    }

    // Asked to end, the program ended as it does when nothing runs: with success, no sanitizer report,
    // and nothing of its workers once its application object was gone (the first thing such a worker
    // says is that the object is missing when it looks for the folder of its modules).
    static void expectCleanQuit(const LaunchedProgram &program)
    {
        EXPECT_TRUE(program.exitedWithSuccess()) << program.report();
        const QByteArray errors = program.errorOutput();
        for (const char *sign : {"Please instantiate the QApplication object first", "AddressSanitizer", "runtime error"})
            EXPECT_FALSE(errors.contains(sign)) << sign << "\n" << program.report();
    }

    // Case folders with scans for the start-up's re-check to recognise, seeded. The launches read their
    // language data from a folder of their own, so that only their opening it tells when they recognise:
    // any other program on the machine may be recognising with the system's. Skips without language data.
    void prepareRecognition()
    {
        const QString systemTessdata =
            qEnvironmentVariable("TESSDATA_PREFIX", QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"));
        if (!QFile::exists(systemTessdata + QStringLiteral("/chi_sim.traineddata")))
            GTEST_SKIP() << "no chi_sim language data in " << systemTessdata.toStdString();
        ASSERT_TRUE(QDir().mkpath(tessdata()));
        for (const char *language : {"chi_sim", "eng"}) {
            const QString name = QLatin1String(language) + QStringLiteral(".traineddata");
            ASSERT_TRUE(QFile::copy(systemTessdata + QLatin1Char('/') + name, tessdata() + QLatin1Char('/') + name))
                << name.toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(seed(noCalendarServer, QStringLiteral("nobody")));
        const QString scanPdf = folder.path() + QStringLiteral("/scan.pdf");
        SummonsPdfWriter::writeImageOnly(scanPdf, CourtDocumentTexts::notice(SeededHome::firstCaseNumber, QStringLiteral("应诉通知书"),
                                                                             QStringLiteral("原告张三与被告李四")));
        for (int number = 30010; number < 30016; ++number) {
            const QString caseFolder = home.caseRoot() + QStringLiteral("/（2024）京0105民初%1号甲诉乙").arg(number);
            ASSERT_TRUE(QDir().mkpath(caseFolder));
            ASSERT_TRUE(QFile::copy(scanPdf, caseFolder + QStringLiteral("/扫描件.pdf")));
        }
    }

    QString tessdata() const { return folder.path() + QStringLiteral("/tessdata"); }

    QProcessEnvironment ownTessdata() const
    {
        QProcessEnvironment settings;
        settings.insert(QStringLiteral("TESSDATA_PREFIX"), tessdata());
        return settings;
    }

    qsizetype auditCount(AuditEventKind kind) const
    {
        const QList<AuditEvent> events = JSONLAuditStore::decodeLog(readTestFile(home.auditLog()));
        return std::count_if(events.cbegin(), events.cend(), [kind](const AuditEvent &event) { return event.kind == kind; });
    }

    bool audited(AuditEventKind kind) const { return auditCount(kind) > 0; }

    // The process that holds the data folder, by the number in its lock.
    qint64 lockHolder() const
    {
        return readTestFile(home.dataFolder() + QStringLiteral("/.instance.lock")).split('\n').constFirst().toLongLong();
    }

    QTemporaryDir folder;
    SeededHome home{folder.path() + QStringLiteral("/home")};
};

// The desktop ends the session while the real program re-reads the remembered case root at its start.
TEST_F(QuitTest, QuitDuringTheStartUpRecheckLeavesNoWorkerBehind)
{
    ASSERT_NO_FATAL_FAILURE(seed(noCalendarServer, QStringLiteral("nobody")));
    // Case folders whose PDFs take a while to read: text layers first, then each folder's scan for text
    // recognition, which no run before has loaded.
    const QString textPdf = folder.path() + QStringLiteral("/text.pdf");
    const QString scanPdf = folder.path() + QStringLiteral("/scan.pdf");
    SummonsPdfWriter::writeTextLayer(textPdf, CourtDocumentTexts::notice(SeededHome::firstCaseNumber, QStringLiteral("举证通知书"),
                                                                         QStringLiteral("原告张三与被告李四")));
    SummonsPdfWriter::writeImageOnly(scanPdf, CourtDocumentTexts::notice(SeededHome::firstCaseNumber, QStringLiteral("应诉通知书"),
                                                                         QStringLiteral("原告张三与被告李四")));
    // Written as plain files: a copy through QFile flushes each one, which on a slow disk takes minutes
    // for these hundreds.
    const QByteArray text = readTestFile(textPdf);
    const QByteArray scan = readTestFile(scanPdf);
    QStringList caseFolders;
    for (int number = 30010; number < 30050; ++number) {
        const QString caseFolder = home.caseRoot() + QStringLiteral("/（2024）京0105民初%1号甲诉乙").arg(number);
        for (int copy = 1; copy <= 7; ++copy)
            ASSERT_NO_FATAL_FAILURE(writeTestFile(caseFolder + QStringLiteral("/通知%1.pdf").arg(copy), text));
        ASSERT_NO_FATAL_FAILURE(writeTestFile(caseFolder + QStringLiteral("/扫描件.pdf"), scan));
        caseFolders.append(caseFolder);
    }

    OpenWatch reading(caseFolders, QStringLiteral(".pdf"));
    ASSERT_TRUE(reading.isValid());
    LaunchedProgram program(home, {}, QStringLiteral(TESSARUNE_TEST_PROGRAM));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.sawOpen() || !program.isRunning(); }, quitTimeout));
    ASSERT_TRUE(program.isRunning()) << program.report();
    program.terminate();
    ASSERT_TRUE(program.waitForEnd(quitTimeout)) << program.report();
    expectCleanQuit(program);
}

// The desktop ends the session while a run the user started is downloading, merging and filing.
TEST_F(QuitTest, QuitDuringARunLeavesNoWorkerBehind)
{
    // The quit comes before the hearing step: no calendar server needs to answer.
    ASSERT_NO_FATAL_FAILURE(seed(noCalendarServer, QStringLiteral("nobody")));

    LaunchedProgram program(home, {QStringLiteral("run"), QStringLiteral("secret")});
    const auto downloaded = [&] { return audited(AuditEventKind::documentDownloaded); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloaded() || !program.isRunning(); }, quitTimeout));
    ASSERT_TRUE(program.isRunning()) << program.report();
    program.terminate();
    ASSERT_TRUE(program.waitForEnd(quitTimeout)) << program.report();
    EXPECT_TRUE(program.report().find("tessarune-launch: quit") != std::string::npos) << program.report();
    expectCleanQuit(program);
}

// When the desktop ends the session, relative to the text recognition of the case root's scans.
enum class RecognitionMoment { during, rightAfter };

struct RecognitionQuitRow {
    const char *name;
    RecognitionMoment moment;
};

const RecognitionQuitRow recognitionQuitRows[] = {
    {.name = "duringRecognition", .moment = RecognitionMoment::during},
    // The engines still live in the reading threads, which end only when the process does.
    {.name = "rightAfterRecognition", .moment = RecognitionMoment::rightAfter},
};

class RecognitionQuitTest : public QuitTest, public testing::WithParamInterface<RecognitionQuitRow>
{
};

// The real program re-reads the remembered case root at its start, recognising its scans, and is asked to end.
TEST_P(RecognitionQuitTest, EndsPromptlyAndCleanly)
{
    ASSERT_NO_FATAL_FAILURE(prepareRecognition());
    if (IsSkipped())
        return;

    // The engine opens its language data as it starts on a reading thread, just before it recognises.
    OpenWatch recognising({tessdata()}, QStringLiteral(".traineddata"));
    ASSERT_TRUE(recognising.isValid());
    LaunchedProgram program(home, {}, QStringLiteral(TESSARUNE_TEST_PROGRAM), ownTessdata());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognising.sawOpen() || !program.isRunning(); }, quitTimeout));
    if (GetParam().moment == RecognitionMoment::rightAfter) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return audited(AuditEventKind::caseRootIndexed) || !program.isRunning(); },
                                    quitTimeout));
    }
    ASSERT_TRUE(program.isRunning()) << program.report();
    program.terminate();
    EXPECT_TRUE(program.waitForEnd(boundedQuitTimeout)) << program.report();
    ASSERT_TRUE(program.waitForEnd(quitTimeout)) << program.report();
    expectCleanQuit(program);
}

INSTANTIATE_TEST_SUITE_P(Moments, RecognitionQuitTest, testing::ValuesIn(recognitionQuitRows),
                         [](const testing::TestParamInfo<RecognitionQuitRow> &info) { return info.param.name; });

// A run whose read of the Messages database does not return while the test holds it: its journal is a
// pipe that nobody writes.
class BlockedWorkerQuitTest : public QuitTest
{
protected:
    void SetUp() override
    {
        QuitTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(seed(noCalendarServer, QStringLiteral("nobody")));
        journal.emplace(home.path() + QStringLiteral("/Library/Messages/chat.db-journal"));
    }

    // Waits until the launch's run is held in its read.
    void waitUntilHeld(const LaunchedProgram &program)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !program.isRunning() || processWaitsIn(program.processID(), "wait_for_partner"); }, quitTimeout));
        ASSERT_TRUE(program.isRunning()) << program.report();
    }

    std::optional<HeldFifo> journal;
};

// Asked to end, the launch ends within its bound, though a worker of it is still waiting for its read.
TEST_F(BlockedWorkerQuitTest, TheQuitEndsWithinTheBoundWhileAWorkerIsBlocked)
{
    LaunchedProgram program(home, {QStringLiteral("run"), QStringLiteral("secret")});
    ASSERT_NO_FATAL_FAILURE(waitUntilHeld(program));
    program.terminate();
    EXPECT_TRUE(program.waitForEnd(boundedQuitTimeout)) << program.report();
    journal->release();
    ASSERT_TRUE(program.waitForEnd(quitTimeout)) << program.report();
    EXPECT_TRUE(program.hasSaid("quit")) << program.report();
    expectCleanQuit(program);
}

// A launch while the first copy, its window gone, still waits for its worker never runs beside it.
TEST_F(BlockedWorkerQuitTest, ALaunchWhileTheFirstCopyFinishesItsWorkIsTurnedAway)
{
    // Its quit waits far longer than this test: it can end only once its worker has.
    qputenv("TESSARUNE_TEST_QUIT_BOUND_SECONDS", "600");
    LaunchedProgram first(home, {QStringLiteral("run"), QStringLiteral("secret")});
    qunsetenv("TESSARUNE_TEST_QUIT_BOUND_SECONDS");
    ASSERT_NO_FATAL_FAILURE(waitUntilHeld(first));
    first.terminate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.hasSaid("quit") || !first.isRunning(); }, quitTimeout));
    ASSERT_TRUE(first.isRunning()) << first.report();

    LaunchedProgram second(home, {QStringLiteral("run"), QStringLiteral("secret")});
    ASSERT_TRUE(second.waitForEnd(quitTimeout)) << second.report();
    EXPECT_TRUE(second.hasSaid("another copy runs on the data folder")) << second.report();
    EXPECT_TRUE(first.isRunning()) << first.report();

    journal->release();
    ASSERT_TRUE(first.waitForEnd(quitTimeout)) << first.report();
    expectCleanQuit(first);
}

// How the first copy's quit goes before the launches that follow it at once.
enum class FirstQuit {
    quiet,
    // Its quit lasts a moment more: the recognition under way stops first.
    duringRecognition,
};

struct RelaunchRow {
    const char *name;
    FirstQuit quit;
    int launches;
};

const RelaunchRow relaunchRows[] = {
    {.name = "oneLaunchAfterAQuietQuit", .quit = FirstQuit::quiet, .launches = 1},
    {.name = "oneLaunchAfterAQuitDuringRecognition", .quit = FirstQuit::duringRecognition, .launches = 1},
    {.name = "twoLaunchesAfterAQuitDuringRecognition", .quit = FirstQuit::duringRecognition, .launches = 2},
};

class RelaunchTest : public QuitTest, public testing::WithParamInterface<RelaunchRow>
{
};

// The user quits the real program and launches it again at once: the launch waits for the first copy to
// end, then takes the data folder and opens its window. Of launches at once, one does.
TEST_P(RelaunchTest, ALaunchRightAfterAQuitStartsOnceTheFirstCopyHasEnded)
{
    const RelaunchRow &row = GetParam();
    if (row.quit == FirstQuit::duringRecognition) {
        ASSERT_NO_FATAL_FAILURE(prepareRecognition());
        if (IsSkipped())
            return;
    } else {
        ASSERT_NO_FATAL_FAILURE(seed(noCalendarServer, QStringLiteral("nobody")));
    }
    const QString program = QStringLiteral(TESSARUNE_TEST_PROGRAM);
    OpenWatch recognising({tessdata()}, QStringLiteral(".traineddata"));
    ASSERT_TRUE(recognising.isValid());
    LaunchedProgram first(home, {}, program, ownTessdata());
    // Its start-up is under way (its event loop runs, and so does its quit on SIGTERM): recognising, or
    // done looking at the case root.
    const auto started = [&] {
        return row.quit == FirstQuit::duringRecognition ? recognising.sawOpen() : audited(AuditEventKind::caseRootIndexed);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return started() || !first.isRunning(); }, quitTimeout));
    ASSERT_TRUE(first.isRunning()) << first.report();

    first.terminate();
    std::vector<std::unique_ptr<LaunchedProgram>> launches;
    for (int count = 0; count < row.launches; ++count)
        launches.push_back(std::make_unique<LaunchedProgram>(home, QStringList {}, program, ownTessdata()));

    // The first moment a launch holds the folder, the first copy has ended.
    LaunchedProgram *taker = nullptr;
    bool firstHadEnded = false;
    const auto allEnded = [&] {
        return std::none_of(launches.cbegin(), launches.cend(), [](const auto &launch) { return launch->isRunning(); });
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const qint64 holder = lockHolder();
            for (const auto &launch : launches) {
                if (launch->processID() == holder) {
                    taker = launch.get();
                    firstHadEnded = processHasExited(first.processID());
                    return true;
                }
            }
            return allEnded();
        },
        quitTimeout));
    ASSERT_NE(taker, nullptr) << launches.front()->report();
    EXPECT_TRUE(firstHadEnded) << "a launch took the data folder while the first copy still ran";
    ASSERT_TRUE(first.waitForEnd(quitTimeout)) << first.report();
    expectCleanQuit(first);

    // Its window is up: its start-up looks at the case root in turn, and it brings itself forward for a
    // later launch. Every other launch has ended without the folder.
    const qsizetype firstIndexings = row.quit == FirstQuit::quiet ? 1 : 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return auditCount(AuditEventKind::caseRootIndexed) > firstIndexings || !taker->isRunning(); }, quitTimeout));
    ASSERT_TRUE(taker->isRunning()) << taker->report();
    for (const auto &launch : launches) {
        if (launch.get() == taker)
            continue;
        ASSERT_TRUE(launch->waitForEnd(quitTimeout)) << launch->report();
        EXPECT_EQ(lockHolder(), taker->processID());
    }
    LaunchedProgram later(home, {}, program);
    ASSERT_TRUE(later.waitForEnd(quitTimeout)) << later.report();
    EXPECT_TRUE(later.exitedWithSuccess()) << later.report();
    EXPECT_TRUE(taker->isRunning()) << taker->report();

    taker->terminate();
    ASSERT_TRUE(taker->waitForEnd(quitTimeout)) << taker->report();
    expectCleanQuit(*taker);
}

INSTANTIATE_TEST_SUITE_P(Launches, RelaunchTest, testing::ValuesIn(relaunchRows),
                         [](const testing::TestParamInfo<RelaunchRow> &info) { return info.param.name; });

// The process listening on the socket a launch asks a running copy through, 0 when none listens there.
qint64 socketListener(const QString &dataFolder)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverNameFor(dataFolder));
    if (!socket.waitForConnected(1000))
        return 0;
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return 0;
    return peer.pid;
}

// The first copy, quitting, is held the moment it has let go of the data folder, its process not ended: a
// launch then takes the folder and listens. Whatever the first copy still does on its way out leaves that
// launch reachable, and a later launch brings it forward.
TEST_F(QuitTest, ALaunchThatTookTheFolderFromAnEndingCopyStaysReachable)
{
    ASSERT_NO_FATAL_FAILURE(seed(noCalendarServer, QStringLiteral("nobody")));
    const QString program = QStringLiteral(TESSARUNE_TEST_PROGRAM);
    const QString holdPath = folder.path() + QStringLiteral("/end-hold");
    HeldFifo endHold(holdPath);
    QProcessEnvironment held;
    held.insert(QStringLiteral("TESSARUNE_TEST_HOLD_AFTER_LETTING_GO"), holdPath);
    LaunchedProgram first(home, {}, program, held);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return audited(AuditEventKind::caseRootIndexed) || !first.isRunning(); }, quitTimeout));
    ASSERT_TRUE(first.isRunning()) << first.report();

    // Its quit's bound may end it while held, on a machine too busy for the launch to start in time.
    first.terminate();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return processWaitsIn(first.processID(), "wait_for_partner") || !first.isRunning(); }, quitTimeout));
    LaunchedProgram second(home, {}, program);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return socketListener(home.dataFolder()) == second.processID() || !second.isRunning(); }, quitTimeout))
        << second.report();
    ASSERT_TRUE(second.isRunning()) << second.report();
    endHold.release();
    ASSERT_TRUE(first.waitForEnd(quitTimeout)) << first.report();
    expectCleanQuit(first);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return auditCount(AuditEventKind::caseRootIndexed) > 1 || !second.isRunning(); }, quitTimeout));
    ASSERT_TRUE(second.isRunning()) << second.report();
    LaunchedProgram later(home, {}, program);
    ASSERT_TRUE(later.waitForEnd(quitTimeout)) << later.report();
    EXPECT_TRUE(later.exitedWithSuccess()) << later.report();
    EXPECT_EQ(socketListener(home.dataFolder()), second.processID());

    second.terminate();
    ASSERT_TRUE(second.waitForEnd(quitTimeout)) << second.report();
    expectCleanQuit(second);
}

// The case root lies on a mount that stops answering, as a network share whose server went quiet.
class StalledMountQuitTest : public QuitTest
{
protected:
    void SetUp() override
    {
        QuitTest::SetUp();
        const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling);
        if (!reason.isEmpty())
            GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
        ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/share")));
        share.emplace(TestMount::Kind::stalling, folder.path() + QStringLiteral("/share"), home.caseRoot());
        ASSERT_TRUE(share->isMounted()) << share->skipReason().toStdString();
        // The seeded case folders and the remembered case root are on the mount.
        ASSERT_NO_FATAL_FAILURE(seed(noCalendarServer, QStringLiteral("nobody")));
    }

    // Asked to end once a thread of it waits for the mount, the program exits within the bound, the mount
    // still not answering. The kernel keeps the process until the mount answers the call it holds, but no
    // code of it runs any more.
    static void quitWhileHeld(LaunchedProgram &program)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !program.isRunning() || processWaitsIn(program.processID(), "request_wait_answer"); },
            quitTimeout));
        ASSERT_TRUE(program.isRunning()) << program.report();
        program.terminate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return processHasExited(program.processID()); }, boundedQuitTimeout))
            << program.report();
    }

    // As above; and a launch meanwhile starts as after a kill, its own start held by the mount too.
    void expectBoundedQuitWhileHeld(LaunchedProgram &program)
    {
        ASSERT_NO_FATAL_FAILURE(quitWhileHeld(program));
        LaunchedProgram next(home, {}, QStringLiteral(TESSARUNE_TEST_PROGRAM));
        const QString lockFile = home.dataFolder() + QStringLiteral("/.instance.lock");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return readTestFile(lockFile).split('\n').constFirst() == QByteArray::number(next.processID()); },
            quitTimeout))
            << next.report();
        ASSERT_NO_FATAL_FAILURE(quitWhileHeld(next));

        share->release();
        ASSERT_TRUE(program.waitForEnd(quitTimeout)) << program.report();
        ASSERT_TRUE(next.waitForEnd(quitTimeout)) << next.report();
        expectCleanQuit(program);
        expectCleanQuit(next);
    }

    // Goes before the folder it is mounted in.
    std::optional<TestMount> share;
};

// The real program starts with the remembered case root on the mount that stopped answering.
TEST_F(StalledMountQuitTest, AQuitDuringTheStartUpCheckOfTheCaseRootEndsWithinTheBound)
{
    share->stall();
    LaunchedProgram program(home, {}, QStringLiteral(TESSARUNE_TEST_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(expectBoundedQuitWhileHeld(program));
}

// The mount stops answering while a run files the documents into the case folders.
TEST_F(StalledMountQuitTest, AQuitWhileARunFilesOnTheStoppedMountEndsWithinTheBound)
{
    LaunchedProgram program(home, {QStringLiteral("run"), QStringLiteral("secret")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.hasSaid("run started") || !program.isRunning(); }, quitTimeout));
    share->stall();
    ASSERT_NO_FATAL_FAILURE(expectBoundedQuitWhileHeld(program));
    EXPECT_TRUE(program.hasSaid("quit")) << program.report();
}

// A chooser asked for in the settings while the file or folder it would start at, or the places Qt's file
// dialogs of all the user's programs remember (its sidebar, its recent folders, its last folder), lie on the
// stopped mount: it opens elsewhere with the window answering, a file elsewhere is chosen in it, and a quit
// while it stands open again ends within the bound. The remembered places stay remembered.
struct StalledChooserRow {
    const char *name;
    // The launch's word for the chooser.
    const char *chooser;
    // Whether the Messages file in use is on the mount; the case root always is.
    bool startsOnTheMount = true;
    // Whether Qt's dialog memory names the mount.
    bool remembersTheMount = false;
};

const StalledChooserRow stalledChooserRows[] = {
    {.name = "messagesDatabase", .chooser = "messages"},
    {.name = "caseRoot", .chooser = "caseRoot"},
    {.name = "messagesDatabaseRememberingTheMount", .chooser = "messages", .startsOnTheMount = false,
     .remembersTheMount = true},
    {.name = "caseRootRememberingTheMount", .chooser = "caseRoot", .remembersTheMount = true},
};

class StalledChooserQuitTest : public StalledMountQuitTest, public testing::WithParamInterface<StalledChooserRow> {};

TEST_P(StalledChooserQuitTest, OpensElsewhereTakesAChoiceElsewhereAndTheQuitEndsWithinTheBound)
{
    const bool choosesMessages = QByteArray(GetParam().chooser) == "messages";
    const QString seededDatabase = home.path() + QStringLiteral("/Library/Messages/chat.db");
    QString elsewhere = home.path() + QStringLiteral("/本地案件");
    if (choosesMessages && GetParam().startsOnTheMount) {
        // The Messages file in use is a copy on the mount; the seeded one stays in the home.
        const QString onTheMount = home.caseRoot() + QStringLiteral("/chat.db");
        ASSERT_TRUE(QFile::copy(seededDatabase, onTheMount));
        QSettings(home.settingsFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("messagesDatabasePath"), onTheMount);
        elsewhere = seededDatabase;
    } else if (choosesMessages) {
        // The Messages file in use, in the home, is chosen again.
        elsewhere = seededDatabase;
    } else {
        ASSERT_TRUE(QDir().mkpath(elsewhere));
    }
    const QString memoryFile = home.path() + QStringLiteral("/.config/QtProject.conf");
    const QString remembered = QUrl::fromLocalFile(home.caseRoot()).toString();
    if (GetParam().remembersTheMount) {
        QSettings memory(memoryFile, QSettings::IniFormat);
        memory.setValue(QStringLiteral("FileDialog/sidebarWidth"), 120);
        memory.setValue(QStringLiteral("FileDialog/lastVisited"), remembered);
        memory.setValue(QStringLiteral("FileDialog/shortcuts"),
                        QStringList{QStringLiteral("file:"), QUrl::fromLocalFile(home.path()).toString(), remembered});
        memory.setValue(QStringLiteral("FileDialog/history"), QStringList{remembered});
    }
    const QString goFile = home.path() + QStringLiteral("/go");
    LaunchedProgram program(home, {QStringLiteral("choose"), QStringLiteral("secret"),
                                   QString::fromLatin1(GetParam().chooser), elsewhere, goFile});
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.hasSaid("window up") || !program.isRunning(); }, quitTimeout));
    ASSERT_TRUE(program.isRunning()) << program.report();

    // Longer than every wait here: a chooser that waits for the mount does not open before the test ends.
    share->stall(std::chrono::seconds(2 * quitTimeout / 1000));
    ASSERT_TRUE(QFile(goFile).open(QIODevice::WriteOnly));
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.hasSaid("chooser open again") || !program.isRunning(); },
                                quitTimeout))
        << program.report();
    EXPECT_TRUE(program.hasSaid("chosen")) << program.report();
    ASSERT_TRUE(program.isRunning()) << program.report();
    program.terminate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processHasExited(program.processID()); }, boundedQuitTimeout))
        << program.report();

    share->release();
    ASSERT_TRUE(program.waitForEnd(quitTimeout)) << program.report();
    expectCleanQuit(program);
    if (GetParam().remembersTheMount) {
        const QSettings memory(memoryFile, QSettings::IniFormat);
        EXPECT_TRUE(memory.value(QStringLiteral("FileDialog/shortcuts")).toStringList().contains(remembered));
        EXPECT_TRUE(memory.value(QStringLiteral("FileDialog/history")).toStringList().contains(remembered));
    }
}

INSTANTIATE_TEST_SUITE_P(Choosers, StalledChooserQuitTest, testing::ValuesIn(stalledChooserRows),
                         [](const testing::TestParamInfo<StalledChooserRow> &info) { return info.param.name; });

} // namespace
