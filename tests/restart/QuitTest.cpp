#include "LaunchedProgram.h"
#include "SeededHome.h"

#include "common/CourtDocumentTexts.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"
#include "model/JSONLAuditStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int quitTimeout = 180000;
// Where the seeded account's calendar would be: nothing listens there.
const QString noCalendarServer = QStringLiteral("http://127.0.0.1:9/");

// Tells when a PDF in one of the folders is opened, by whoever opens it (inotify's open events).
class PdfOpenWatch
{
public:
    explicit PdfOpenWatch(const QStringList &folders) : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &folder : folders)
            ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~PdfOpenWatch() { ::close(m_descriptor); }
    PdfOpenWatch(const PdfOpenWatch &) = delete;
    PdfOpenWatch &operator=(const PdfOpenWatch &) = delete;

    bool isValid() const { return m_descriptor >= 0; }

    bool sawOpen()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(m_descriptor, buffer, sizeof buffer)) > 0) {
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                if (!(event->mask & IN_ISDIR) && event->len > 0
                    && QFile::decodeName(event->name).endsWith(QLatin1String(".pdf")))
                    m_sawOpen = true;
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_sawOpen;
    }

private:
    int m_descriptor;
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
    QStringList caseFolders;
    for (int number = 30010; number < 30050; ++number) {
        const QString caseFolder = home.caseRoot() + QStringLiteral("/（2024）京0105民初%1号甲诉乙").arg(number);
        ASSERT_TRUE(QDir().mkpath(caseFolder));
        for (int copy = 1; copy <= 7; ++copy)
            ASSERT_TRUE(QFile::copy(textPdf, caseFolder + QStringLiteral("/通知%1.pdf").arg(copy)));
        ASSERT_TRUE(QFile::copy(scanPdf, caseFolder + QStringLiteral("/扫描件.pdf")));
        caseFolders.append(caseFolder);
    }

    PdfOpenWatch reading(caseFolders);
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
    const auto downloaded = [&] {
        const QList<AuditEvent> events = JSONLAuditStore::decodeLog(readTestFile(home.auditLog()));
        return std::any_of(events.cbegin(), events.cend(),
                           [](const AuditEvent &event) { return event.kind == AuditEventKind::documentDownloaded; });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloaded() || !program.isRunning(); }, quitTimeout));
    ASSERT_TRUE(program.isRunning()) << program.report();
    program.terminate();
    ASSERT_TRUE(program.waitForEnd(quitTimeout)) << program.report();
    EXPECT_TRUE(program.report().find("tessarune-launch: quit") != std::string::npos) << program.report();
    expectCleanQuit(program);
}

} // namespace
