/*
 * Runs court downloads from a delivery link to the files in a task's folder and checks what each
 * one leaves behind. The first tests feed the downloader from memory, the next ones send it
 * through the shared local HTTPS site, and the last compare a staging on a disk with held flushes
 * to one on a plain disk. Most tests pass the download through settled, which turns its exceptions
 * into an Outcome, and then look at both that outcome and the folder. Staging roots are temporary
 * and belong to one test, while the court site and the application's proxy are shared by the whole
 * process.
 */
#include "documents/CancellationError.h"
#include "documents/NativeCourtDocumentDownloader.h"
#include "documents/NativeCourtMessagePDFRenderer.h"
#include "documents/NetworkCourtPDFFetcher.h"
#include "documents/WebEngineCourtManifestDiscoverer.h"
#include "model/CourtDownloadError.h"
#include "platform/files/Sha256.h"

#include "common/AwaitTask.h"
#include "common/HeldFlushes.h"
#include "common/TestMount.h"
#include "common/TestSupport.h"
#include "documents/FakeCourtSite.h"

#include <QCoroTask>
#include <QDir>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {
// The host equals FakeCourtSite::courtHost, so a policy built from the site's hosts accepts the
// link. Where ListedDocuments does the discovery, no page is loaded from it.
const QString deliveryLink = QStringLiteral("https://zxfw.court.test/zxfw/#/pagesAjkj/app/wssd/index?qdbh=1&sdbh=2");

// How a download ended: its result, its error, or a stop.
struct Outcome {
    std::optional<CourtDocumentDownloadResult> result {};
    std::optional<CourtDownloadError> error {};
    bool cancelled = false;
};

// Takes the task by value, so the coroutine's frame owns it until the download has ended. One of
// the three members is set on return; an exception of another type is not caught here and reaches
// whoever waits.
QCoro::Task<Outcome> settled(QCoro::Task<CourtDocumentDownloadResult> downloading)
{
    // The awaited value gets a statement of its own: GCC 12 mishandles co_await inside a braced initialiser.
    try {
        CourtDocumentDownloadResult result = co_await std::move(downloading);
        co_return Outcome{.result = std::move(result)};
    } catch (const CourtDownloadError &error) {
        co_return Outcome{.error = error};
    } catch (const CancellationError &) {
        co_return Outcome{.cancelled = true};
    }
}

// Gives the text for a failed assertion. It is empty after a result and also after a stop, since
// neither carries an error.
QString errorText(const Outcome &outcome)
{
    return outcome.error ? outcome.error->message() : QString();
}

// Lists a fixed set of documents without a page.
class ListedDocuments final : public CourtDocumentManifestDiscovering
{
public:
    explicit ListedDocuments(QList<CourtRemoteDocument> documents)
        : m_documents(std::move(documents))
    {
    }
    // The stop token is ignored, so in these tests a stop can only be noticed by the downloader
    // itself. Recording the address lets a test prove that discovery was never reached.
    QCoro::Task<QList<CourtRemoteDocument>> discoverDocuments(QUrl pageURL, std::stop_token) override
    {
        requestedPages.append(pageURL);
        // A copy: QCoro moves from a non-const lvalue that is co_returned, and the list must stay.
        QList<CourtRemoteDocument> documents = m_documents;
        co_return documents;
    }
    QList<QUrl> requestedPages;

private:
    QList<CourtRemoteDocument> m_documents;
};

// Serves PDF bytes from memory and calls a hook after each fetch.
class MemoryFetcher final : public CourtPDFFetching
{
public:
    // The address is recorded before the hook runs, so the hook's count starts at 1 for the first
    // fetch. The hook runs before the body is handed over: whatever it changes is already in force
    // when the downloader gets the bytes.
    QCoro::Task<QByteArray> fetch(QUrl url) override
    {
        fetched.append(url);
        if (afterFetch)
            afterFetch(fetched.size());
        // Copied for the same reason as the list in ListedDocuments: the next fetch must find the
        // bytes still there.
        QByteArray body = bytes;
        co_return body;
    }
    QByteArray bytes;
    QList<QUrl> fetched;
    std::function<void(qsizetype)> afterFetch;
};

// Answers every fetch only when the test opens the gate.
class GatedFetcher final : public CourtPDFFetching
{
public:
    GatedFetcher() { m_gate.start(); }
    QCoro::Task<QByteArray> fetch(QUrl) override
    {
        // Every fetch waits on the same gate, so opening it once answers them all. The future
        // lives in the coroutine's frame and keeps the shared state reachable while the fetch is
        // suspended.
        QFuture<QByteArray> answer = m_gate.future();
        co_return co_await answer;
    }
    // Works once per fetcher. The result has to be added before finish, because a finished promise
    // takes no more results.
    void open(const QByteArray &bytes)
    {
        m_gate.addResult(bytes);
        m_gate.finish();
    }

private:
    QPromise<QByteArray> m_gate;
};

QStringList names(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// The header takes 9 bytes and the rest is filled up, so a size of 1000 gives 9 + 991 bytes. The
// size must be at least 9 for the length to come out as asked.
QByteArray pdfOfSize(qsizetype size)
{
    QByteArray data = "%PDF-1.4\n";
    data.append(QByteArray(size - data.size(), 'x'));
    return data;
}

// Numbers the names from 1, so a count of 2 gives 1.pdf and 2.pdf, both on the storage host that
// the policy knows. MemoryFetcher serves the same bytes for each, which leaves the name as the
// only difference between them.
QList<CourtRemoteDocument> storageDocuments(int count)
{
    QList<CourtRemoteDocument> documents;
    for (int index = 1; index <= count; ++index) {
        const QString name = QStringLiteral("%1.pdf").arg(index);
        documents.append({.filename = name, .remoteURL = QUrl(QStringLiteral("https://oss.court.test/files/") + name)});
    }
    return documents;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty staging root and a
// task id of its own.
class NativeCourtDocumentDownloaderTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(staging.isValid()); }

    // Each call makes another stager over the same root. A test can therefore stage or look up
    // files beside the stager that the downloader was given.
    SecurePDFStager stager() const { return SecurePDFStager(staging.path()); }
    CourtLinkPolicy policy() const { return CourtLinkPolicy(FakeCourtSite::shared().hosts()); }

    // Hidden files are listed too, so a leftover with a dot name would make a comparison fail. The
    // order is that of the text, with 10.pdf before 2.pdf, and a folder that does not exist gives
    // an empty list.
    QStringList stagedNames() const
    {
        return QDir(stager().taskFolderPath(taskID)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir staging;
    const QUuid taskID = QUuid::createUuid();
};

// Five documents of 1000 bytes fill the limit of 5000 exactly, and the sixth brings the total to
// 6000. That one is fetched, since its size counts only once it is there, but it is not staged.
// The five files before it stay in the folder although the download fails.
TEST_F(NativeCourtDocumentDownloaderTest, StopsAtTheBatchLimitAfterFetchingTheDocumentThatCrossesIt)
{
    auto fetcher = std::make_shared<MemoryFetcher>();
    fetcher->bytes = pdfOfSize(1000);
    NativeCourtDocumentDownloader downloader(std::make_shared<ListedDocuments>(storageDocuments(6)), fetcher, stager(),
                                             policy(), 5000);

    const Outcome outcome = QCoro::waitFor(settled(downloader.downloadDocuments(deliveryLink, taskID)));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(*outcome.error, CourtDownloadError(CourtDownloadError::Case::batchTooLarge));
    EXPECT_EQ(fetcher->fetched.size(), 6);
    EXPECT_EQ(stagedNames(), names({"1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf"}));
}

// The limit itself is still allowed: 5 × 1000 bytes make 5000, and only a larger total is refused.
TEST_F(NativeCourtDocumentDownloaderTest, AcceptsABatchOfExactlyTheLimit)
{
    auto fetcher = std::make_shared<MemoryFetcher>();
    fetcher->bytes = pdfOfSize(1000);
    NativeCourtDocumentDownloader downloader(std::make_shared<ListedDocuments>(storageDocuments(5)), fetcher, stager(),
                                             policy(), 5000);

    const Outcome outcome = QCoro::waitFor(settled(downloader.downloadDocuments(deliveryLink, taskID)));
    ASSERT_TRUE(outcome.result.has_value()) << errorText(outcome).toStdString();
    EXPECT_EQ(outcome.result->totalBytes, 5000);
    EXPECT_EQ(outcome.result->documents.size(), 5);
}

// A duplicate stays in the list of documents and its bytes count towards the total, here 2 × 700 =
// 1400. What sets it apart is its entry in duplicateNames and that no second file appears.
TEST_F(NativeCourtDocumentDownloaderTest, CountsAnEarlierCopyAsADuplicate)
{
    auto fetcher = std::make_shared<MemoryFetcher>();
    fetcher->bytes = pdfOfSize(700);
    // Staged under the same task id and with the bytes the fetcher will serve. With other bytes or
    // another task this would not be an earlier copy of the document.
    stager().stage(fetcher->bytes, QStringLiteral("1.pdf"), taskID, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
    NativeCourtDocumentDownloader downloader(std::make_shared<ListedDocuments>(storageDocuments(2)), fetcher, stager(),
                                             policy());

    const Outcome outcome = QCoro::waitFor(settled(downloader.downloadDocuments(deliveryLink, taskID)));
    ASSERT_TRUE(outcome.result.has_value()) << errorText(outcome).toStdString();
    ASSERT_EQ(outcome.result->documents.size(), 2);
    EXPECT_EQ(outcome.result->documents[0].name, QStringLiteral("1.pdf"));
    EXPECT_EQ(outcome.result->duplicateNames, QStringList{QStringLiteral("1.pdf")});
    EXPECT_EQ(outcome.result->totalBytes, 1400);
    EXPECT_EQ(stagedNames(), names({"1.pdf", "2.pdf"}));
}

TEST_F(NativeCourtDocumentDownloaderTest, StopRequestedAfterTheFirstDocumentEndsBeforeTheSecondFetch)
{
    std::stop_source stop;
    auto fetcher = std::make_shared<MemoryFetcher>();
    fetcher->bytes = pdfOfSize(500);
    // The stop is requested while the first fetch is still returning. The document already fetched
    // is staged all the same, and the download ends before it asks for the next one.
    fetcher->afterFetch = [&stop](qsizetype count) {
        if (count == 1)
            stop.request_stop();
    };
    NativeCourtDocumentDownloader downloader(std::make_shared<ListedDocuments>(storageDocuments(2)), fetcher, stager(),
                                             policy());

    const Outcome outcome =
        QCoro::waitFor(settled(downloader.downloadDocuments(deliveryLink, taskID, stop.get_token())));
    EXPECT_TRUE(outcome.cancelled) << errorText(outcome).toStdString();
    EXPECT_EQ(fetcher->fetched.size(), 1);
    EXPECT_EQ(stagedNames(), QStringList{QStringLiteral("1.pdf")});
}

// The fetch outlives the downloader; when it ends, the download ends without coming back into it.
TEST_F(NativeCourtDocumentDownloaderTest, GoneWhileAFetchWaitsTheDownloadEndsWithoutComingBack)
{
    const auto fetcher = std::make_shared<GatedFetcher>();
    auto downloader = std::make_unique<NativeCourtDocumentDownloader>(
        std::make_shared<ListedDocuments>(storageDocuments(2)), fetcher, stager(), policy());
    QCoro::Task<bool> ending = endsWithOwnerGone(downloader->downloadDocuments(deliveryLink, taskID));
    // The order matters: the download is started and waits at the closed gate, then its owner
    // goes, and only then does the gate open. Opened earlier, the fetch could finish while the
    // downloader was still there. The bytes that arrive afterwards must not be staged, so the
    // folder stays empty.
    downloader.reset();
    fetcher->open(pdfOfSize(1000));
    EXPECT_TRUE(QCoro::waitFor(std::move(ending)));
    EXPECT_TRUE(stagedNames().isEmpty());
}

// A page without documents is an error of its own and not an empty success.
TEST_F(NativeCourtDocumentDownloaderTest, EmptyListFailsWithoutAFetch)
{
    auto fetcher = std::make_shared<MemoryFetcher>();
    NativeCourtDocumentDownloader downloader(std::make_shared<ListedDocuments>(QList<CourtRemoteDocument>{}), fetcher,
                                             stager(), policy());

    const Outcome outcome = QCoro::waitFor(settled(downloader.downloadDocuments(deliveryLink, taskID)));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(*outcome.error, CourtDownloadError(CourtDownloadError::Case::emptyManifest));
    EXPECT_TRUE(fetcher->fetched.isEmpty());
}

// The policy knows only the two court hosts, so evil.test is refused. The empty list of requested
// pages shows that the check comes before discovery, not after it.
TEST_F(NativeCourtDocumentDownloaderTest, RefusesAnUntrustedLinkBeforeThePageSession)
{
    auto discoverer = std::make_shared<ListedDocuments>(storageDocuments(1));
    NativeCourtDocumentDownloader downloader(discoverer, std::make_shared<MemoryFetcher>(), stager(), policy());

    const Outcome outcome = QCoro::waitFor(
        settled(downloader.downloadDocuments(QStringLiteral("https://evil.test/zxfw/#/x"), taskID)));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(*outcome.error, CourtDownloadError(CourtDownloadError::Case::untrustedSourceURL));
    EXPECT_TRUE(discoverer->requestedPages.isEmpty());
}

// The whole road against the fake court site: the page session lists the documents, the fetcher
// downloads them over HTTPS from the storage host and the stager files them.
class CourtSiteDownloadTest : public NativeCourtDocumentDownloaderTest
{
protected:
    // The page session takes its proxy from the application, so the route has to be in place
    // before the suite's first page loads. The fetcher is handed the same proxy in its
    // configuration.
    static void SetUpTestSuite() { FakeCourtSite::routeApplication(); }
    static void TearDownTestSuite() { FakeCourtSite::restoreApplicationRoute(); }

    void SetUp() override
    {
        NativeCourtDocumentDownloaderTest::SetUp();
        // Stops here if there is no server, because downloader() asks the site for its proxy and
        // that call goes through the server pointer.
        ASSERT_TRUE(FakeCourtSite::shared().isValid()) << "the fake court site could not start";
    }

    // The page session and the fetcher check certificates separately, so each is told about the
    // throw-away authority in its own way: the one by a pinned SHA-256, the other by a TLS
    // configuration. Both get the hosts that the policy uses.
    NativeCourtDocumentDownloader downloader() const
    {
        FakeCourtSite &site = FakeCourtSite::shared();
        auto discoverer = std::make_shared<WebEngineCourtManifestDiscoverer>(WebEngineCourtManifestDiscovererConfiguration{
            .hosts = site.hosts(),
            .clickInterval = 300ms,
            .quietPeriod = 1500ms,
            .hardLimit = 30s,
            .pinnedTestCertificateSha256 = site.certificateSha256()});
        auto fetcher = std::make_shared<NetworkCourtPDFFetcher>(NetworkCourtPDFFetcherConfiguration{
            .hosts = site.hosts(), .tlsConfiguration = site.clientConfiguration(), .proxy = site.proxy()});
        return NativeCourtDocumentDownloader(discoverer, fetcher, stager(), policy());
    }

};

TEST_F(CourtSiteDownloadTest, StagesTheServedPDFsAndFindsThemAgainAsDuplicates)
{
    NativeCourtDocumentDownloader courtDownloader = downloader();
    const QString xhrPage = FakeCourtSite::pageURL(QStringLiteral("xhr")).toString();
    const Outcome first = QCoro::waitFor(settled(courtDownloader.downloadDocuments(xhrPage, taskID)));
    ASSERT_TRUE(first.result.has_value()) << errorText(first).toStdString();

    const QByteArray two = FakeCourtSite::pdfBytes(QStringLiteral("2.pdf"));
    const QByteArray ten = FakeCourtSite::pdfBytes(QStringLiteral("10.pdf"));
    const QList<DeliveryDocument> &documents = first.result->documents;
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0].name, QStringLiteral("2.pdf"));
    EXPECT_EQ(documents[1].name, QStringLiteral("10.pdf"));
    // Both paths are optional and are dereferenced below, so a missing one has to end the test
    // here.
    ASSERT_TRUE(documents[0].localPath && documents[1].localPath);
    EXPECT_EQ(readTestFile(*documents[0].localPath), two);
    EXPECT_EQ(readTestFile(*documents[1].localPath), ten);
    EXPECT_EQ(documents[0].sha256, Sha256::hex(Sha256::ofBytes(two)));
    EXPECT_EQ(first.result->totalBytes, two.size() + ten.size());
    EXPECT_TRUE(first.result->duplicateNames.isEmpty());

    const Outcome second = QCoro::waitFor(settled(courtDownloader.downloadDocuments(xhrPage, taskID)));
    ASSERT_TRUE(second.result.has_value()) << errorText(second).toStdString();
    EXPECT_EQ(second.result->duplicateNames, names({"2.pdf", "10.pdf"}));
    EXPECT_EQ(stagedNames(), names({"10.pdf", "2.pdf"}));
}

// What a staging gave, told apart from where its staging root was.
struct StagedView {
    // Names, digests and paths run in step: the same index in all three belongs to the same
    // document.
    QStringList names {};
    QStringList digests {};
    QStringList paths {}; // below the staging root
    QStringList duplicateNames {};
    qint64 totalBytes = 0;
    QStringList folderFiles {}; // in the task's folder, hidden ones too

    bool operator==(const StagedView &) const = default;
};

// GoogleTest finds this function through the type of its argument, so it has to stay in the
// namespace of StagedView.
void PrintTo(const StagedView &view, std::ostream *stream)
{
    *stream << view.names.join(QLatin1Char(',')).toStdString() << " / " << view.paths.join(QLatin1Char(',')).toStdString()
            << " / duplicates " << view.duplicateNames.join(QLatin1Char(',')).toStdString() << " / files "
            << view.folderFiles.join(QLatin1Char(',')).toStdString();
}

// Stores paths relative to the stager's root, so that stagings into two different roots can
// compare equal. A missing digest or path becomes an empty string and shows up as a difference.
StagedView viewOf(const CourtDocumentDownloadResult &result, const SecurePDFStager &stager, const QUuid &taskID)
{
    StagedView view{.duplicateNames = result.duplicateNames, .totalBytes = result.totalBytes};
    const QDir root(stager.rootPath());
    for (const DeliveryDocument &document : result.documents) {
        view.names.append(document.name);
        view.digests.append(document.sha256.value_or(QString()));
        view.paths.append(root.relativeFilePath(document.localPath.value_or(QString())));
        // Hashes the file on disk again, so the reported digest is checked against what was really
        // written. A document without a digest fails here.
        EXPECT_EQ(sha256Hex(readTestFile(document.localPath.value_or(QString()))), document.sha256);
    }
    view.folderFiles = QDir(stager.taskFolderPath(taskID)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return view;
}

enum class StagingService { downloader, renderer };

// The name becomes the end of the test's name, so it may hold only letters, digits and underscores
// and must differ from row to row.
struct HeldStagingRow {
    const char *name;
    StagingService service;
};

const HeldStagingRow heldStagingRows[] = {
    {"downloadedDocuments", StagingService::downloader},
    {"renderedMessage", StagingService::renderer},
};

// One service staging into one root, kept until its work has ended.
class StagingWork
{
public:
    // Builds both services over the same root, though start() uses only the one chosen.
    StagingWork(StagingService service, const SecurePDFStager &stager, const QUuid &taskID)
        : m_service(service), m_taskID(taskID)
    {
        // The first name twice: the third document is staged as a duplicate of the first.
        QList<CourtRemoteDocument> documents = storageDocuments(2);
        documents.append(documents.first());
        auto fetcher = std::make_shared<MemoryFetcher>();
        fetcher->bytes = pdfOfSize(4096);
        m_downloader = std::make_unique<NativeCourtDocumentDownloader>(
            std::make_shared<ListedDocuments>(documents), fetcher, stager,
            CourtLinkPolicy(FakeCourtSite::shared().hosts()));
        m_renderer = std::make_unique<NativeCourtMessagePDFRenderer>(stager, QTimeZone::utc());
    }

    // The message's values are fixed, so the reference run and the held run have the same file to
    // produce. The returned task works on a service owned by this object, which must outlive it.
    QCoro::Task<CourtDocumentDownloadResult> start()
    {
        if (m_service == StagingService::downloader)
            return m_downloader->downloadDocuments(deliveryLink, m_taskID);
        return m_renderer->render(m_taskID, 7001, QDateTime(QDate(2024, 3, 1), QTime(0, 30), QTimeZone::utc()),
                                  QStringLiteral("12368"), QStringLiteral("北京市朝阳区人民法院"),
                                  QStringLiteral("（2024）京0105民初7001号"), QStringLiteral("传票"),
                                  QStringLiteral("本院定于2024年4月1日9时在第三法庭开庭。"));
    }

private:
    StagingService m_service;
    QUuid m_taskID;
    std::unique_ptr<NativeCourtDocumentDownloader> m_downloader;
    std::unique_ptr<NativeCourtMessagePDFRenderer> m_renderer;
};

class HeldStagingFlushTest : public testing::TestWithParam<HeldStagingRow> {};

// Staging onto a disk whose flushes are held: the window's thread goes on turning its event loop while the
// file's flush waits, and once the flushes go on the result and the staged files are those of a staging
// nothing held.
TEST_P(HeldStagingFlushTest, TheEventLoopTurnsWhileAFlushWaitsAndTheResultIsTheSame)
{
    const HeldStagingRow &row = GetParam();
    if (const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling); !reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    // Declared before the disk, and so destroyed after it: the mount goes before the folder that
    // holds its backing and mount point is removed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString backing = folder.filePath(QStringLiteral("backing"));
    ASSERT_TRUE(QDir().mkpath(backing));
    TestMount disk(TestMount::Kind::stalling, backing, folder.filePath(QStringLiteral("Disk")));
    ASSERT_TRUE(disk.isMounted()) << disk.skipReason().toStdString();
    // Both runs share one id, because the task's folder is part of the paths being compared.
    const QUuid taskID = QUuid::createUuid();

    const SecurePDFStager unhindered(folder.filePath(QStringLiteral("unhindered")));
    StagingWork reference(row.service, unhindered, taskID);
    const StagedView expected = viewOf(awaitTask(reference.start()), unhindered, taskID);
    // Without this, two stagings that gave nothing would count as equal.
    ASSERT_FALSE(expected.names.isEmpty());

    const SecurePDFStager held(disk.path() + QStringLiteral("/DownloadStaging"));
    StagingWork work(row.service, held, taskID);
    // Handed over as a function and not as a running task, because a QCoro task starts as soon as
    // it is called. This way the helper decides when the staging begins.
    const CourtDocumentDownloadResult result =
        awaitWithFlushesHeld<CourtDocumentDownloadResult>(disk, [&work] { return work.start(); });
    EXPECT_EQ(viewOf(result, held, taskID), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldStagingFlushTest, testing::ValuesIn(heldStagingRows),
                         [](const testing::TestParamInfo<HeldStagingRow> &info) { return info.param.name; });
}
