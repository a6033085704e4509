#include "ArchiveStoreFixture.h"
#include "common/AwaitTask.h"
#include "HearingStoreFixture.h"
#include "common/MessagesDatabaseFixture.h"

#include "archive/ArchiveDirectoryAccessService.h"
#include "archive/ArchiveSourceResolver.h"
#include "archive/CaseDocumentArchiver.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"
#include "documents/NativeCourtDocumentDownloader.h"
#include "documents/NativeCourtMessagePDFRenderer.h"
#include "documents/NativeStagedPDFMerger.h"
#include "documents/NetworkCourtPDFFetcher.h"
#include "documents/TestCertificates.h"
#include "documents/TestHttpsServer.h"
#include "documents/WebEngineCourtManifestDiscoverer.h"
#include "hearing/LiveCalendarPermissionService.h"
#include "hearing/LiveCourtSummonsRecognizer.h"
#include "hearing/LiveHearingCalendarService.h"
#include "model/JSONLAuditStore.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "platform/core/DateFormats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString courtHost = QStringLiteral("zxfw.e2e.test");
const QString storageHost = QStringLiteral("oss.e2e.test");
const QString caseNumber = QStringLiteral("（2024）京0105民初12345号");
const QString caseFolderName = caseNumber + QStringLiteral("张三诉李四");

// Loopback traffic (the calendar server) goes direct; the court's names go through the test site.
class CourtSiteProxyFactory final : public QNetworkProxyFactory
{
public:
    explicit CourtSiteProxyFactory(QNetworkProxy proxy) : m_proxy(std::move(proxy)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"))
            return {QNetworkProxy::NoProxy};
        return {m_proxy};
    }

private:
    QNetworkProxy m_proxy;
};

// A court delivery page whose script asks for the document list, and the storage host serving a
// text-layer summons and a complaint.
class DeliverySite
{
public:
    DeliverySite(QByteArray summons, QByteArray complaint)
        : m_certificates(TestCertificates::generate({courtHost, storageHost}))
        , m_summons(std::move(summons))
        , m_complaint(std::move(complaint))
    {
        if (!m_certificates.isValid())
            return;
        m_server = std::make_unique<TestHttpsServer>(m_certificates.serverConfiguration());
        if (!m_server->start()) {
            m_server.reset();
            return;
        }
        m_server->setHandler([this](const TestHttpsServer::Request &request) { return respond(request); });
    }

    bool isValid() const { return m_server != nullptr; }
    QNetworkProxy proxy() const { return m_server->proxy(); }
    CourtHosts hosts() const { return {.deliveryPageHost = courtHost, .documentStorageHost = storageHost}; }
    QSslConfiguration clientConfiguration() const { return m_certificates.clientConfiguration(); }
    QByteArray certificateSha256() const { return m_certificates.server.digest(QCryptographicHash::Sha256); }
    int pdfRequestCount() const
    {
        int count = 0;
        for (const TestHttpsServer::Request &request : m_server->requests())
            count += request.path.startsWith("/files/") ? 1 : 0;
        return count;
    }

private:
    static TestHttpsServer::Response body(QByteArray contentType, QByteArray bytes)
    {
        const qint64 length = bytes.size();
        return {.headers = {{"Content-Type", std::move(contentType)}, {"Cache-Control", "no-store"}},
                .body = std::move(bytes),
                .declaredLength = length};
    }

    TestHttpsServer::Response respond(const TestHttpsServer::Request &request) const
    {
        const QByteArray host = request.tunnelTarget.left(request.tunnelTarget.lastIndexOf(':'));
        if (host == courtHost.toLatin1() && request.path == "/zxfw/delivery")
            return body("text/html; charset=utf-8",
                        "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><p>文书列表</p><script>"
                        "var request = new XMLHttpRequest();"
                        "request.open('GET', '/api/getWsListBySdbhNew?sdbh=e2e');"
                        "request.send();</script></body></html>");
        if (host == courtHost.toLatin1() && request.path.startsWith("/api/getWsListBySdbhNew?"))
            return body("application/json; charset=utf-8",
                        R"({"code":200,"data":[{"wjlj":"/files/complaint.pdf","c_stbh":"起诉状.pdf"},)"
                        R"({"wjlj":"/files/summons.pdf","c_stbh":"传票.pdf"}]})");
        if (host == storageHost.toLatin1() && request.path == "/files/summons.pdf")
            return body("application/pdf", m_summons);
        if (host == storageHost.toLatin1() && request.path == "/files/complaint.pdf")
            return body("application/pdf", m_complaint);
        return {.status = 404, .declaredLength = 0};
    }

    TestCertificates m_certificates;
    QByteArray m_summons;
    QByteArray m_complaint;
    std::unique_ptr<TestHttpsServer> m_server;
};

QByteArray textLayerPDF(const QString &folder, const QString &name, const QStringList &lines)
{
    const QString path = folder + QLatin1Char('/') + name;
    SummonsPdfWriter::writeTextLayer(path, lines);
    return readTestFile(path);
}

void waitForRunToEnd(const DeliveryStore &store)
{
    QDeadlineTimer deadline(60000);
    while (store.hasProcessingTask() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(store.hasProcessingTask());
}

class DeliveryEndToEndTest : public HearingStoreFixture
{
protected:
    void SetUp() override
    {
        HearingStoreFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(folders.root() + QStringLiteral("/pdf"));
        site = std::make_unique<DeliverySite>(
            textLayerPDF(folders.root() + QStringLiteral("/pdf"), QStringLiteral("summons.pdf"), summonsLines(caseNumber)),
            textLayerPDF(folders.root() + QStringLiteral("/pdf"), QStringLiteral("complaint.pdf"),
                         complaintLines(caseNumber)));
        ASSERT_TRUE(site->isValid()) << "the court site could not start";
        QNetworkProxyFactory::setApplicationProxyFactory(new CourtSiteProxyFactory(site->proxy()));

        caseRoot = folders.root() + QStringLiteral("/案件");
        caseFolder = caseRoot + QLatin1Char('/') + caseFolderName;
        QDir().mkpath(caseFolder);

        database = std::make_unique<MessagesDatabaseFixture>(folders.messagesDatabase());
        database->addHandle(1, QStringLiteral("+8612368"));
        const qint64 date = qint64(DateFormats::secondsSinceReferenceDate(
            QDateTime(QDate(2024, 2, 20), QTime(9, 0), QTimeZone::utc())));
        database->addMessage({.rowID = 1,
                              .handleID = 1,
                              .date = date,
                              .text = QStringLiteral("【北京市朝阳区人民法院】") + caseNumber
                                      + QStringLiteral("张三：请查收送达文书 https://") + courtHost
                                      + QStringLiteral("/zxfw/delivery")});
    }

    void TearDown() override { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }

    std::shared_ptr<CalDAVEventStore> eventStore(std::shared_ptr<CalendarAccountPrompting> accountPrompt) const
    {
        return std::make_shared<CalDAVEventStore>(
            credentials, std::move(accountPrompt),
            CalDAVStoreOptions{.settings = calendarSettings, .iCloudDomain = QStringLiteral("127.0.0.1")});
    }

    // Every service real, as the live factory wires them, on this test's folders, site and server.
    std::unique_ptr<DeliveryStore> liveStore()
    {
        const QString staging = folders.stagingFolder();
        DeliveryStoreServices services = folders.services();
        services.documentDownloader = std::make_shared<NativeCourtDocumentDownloader>(
            std::make_shared<WebEngineCourtManifestDiscoverer>(
                WebEngineCourtManifestDiscovererConfiguration{.hosts = site->hosts(),
                                                              .clickInterval = 300ms,
                                                              .quietPeriod = 1000ms,
                                                              .hardLimit = 20s,
                                                              .pinnedTestCertificateSha256 = site->certificateSha256()}),
            std::make_shared<NetworkCourtPDFFetcher>(NetworkCourtPDFFetcherConfiguration{
                .hosts = site->hosts(), .tlsConfiguration = site->clientConfiguration(), .proxy = site->proxy()}),
            SecurePDFStager(staging), CourtLinkPolicy(site->hosts()));
        services.messagePDFRenderer = std::make_shared<NativeCourtMessagePDFRenderer>(SecurePDFStager(staging));
        services.stagedPDFMerger = std::make_shared<NativeStagedPDFMerger>(staging);
        services.caseDocumentArchiver = std::make_shared<CaseDocumentArchiver>(staging);
        services.archiveSourceResolver = std::make_shared<ArchiveSourceResolver>(staging);
        services.archiveDirectoryAccess = std::make_shared<ArchiveDirectoryAccessService>();
        services.calendarPermissionService = std::make_shared<LiveCalendarPermissionService>(eventStore(prompt));
        services.summonsRecognizer = std::make_shared<LiveCourtSummonsRecognizer>(30, 120000);
        services.hearingCalendarService = std::make_shared<LiveHearingCalendarService>(
            eventStore(nullptr), QStringLiteral("开庭"), calendarSettings, QList<double>{-604800, -86400});
        auto store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, std::move(services), true);
        awaitTask(store->prepareLocalServicesIfNeeded());
        return store;
    }

    std::unique_ptr<DeliverySite> site;
    std::unique_ptr<MessagesDatabaseFixture> database;
    QString caseRoot;
    QString caseFolder;
};

TEST_F(DeliveryEndToEndTest, NewMessageTravelsFromMessagesToTheCaseFolderAndTheCalendar)
{
    std::optional<DeliveryTask> finished;
    QList<AuditEvent> logAfterFirstRun;
    {
        const auto store = liveStore();
        awaitTask(store->chooseCaseRoot(caseRoot, true));
        ASSERT_EQ(store->caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::available);

        store->startProcessing(DeliveryProcessingScope::newMessages);
        waitForRunToEnd(*store);

        ASSERT_EQ(store->tasks().size(), 1);
        const DeliveryTask task = store->tasks().first();
        EXPECT_EQ(store->downloadState(task.id).kind, CourtDownloadState::Kind::succeeded)
            << store->downloadState(task.id).detail.toStdString();
        ASSERT_EQ(task.status, DeliveryTaskStatus::completed) << task.auditNote.toStdString();
        EXPECT_EQ(task.matchedCasePath, caseFolder);
        ASSERT_TRUE(store->lastAutomationSummary().has_value());
        EXPECT_EQ(store->lastAutomationSummary()->archivedCount, 1);
        EXPECT_EQ(store->lastAutomationSummary()->failedProcessingCount, 0);

        // Both PDFs were staged, then filed unchanged into the matched case folder.
        const QMap<QString, QString> filed = folderContents(caseFolder);
        EXPECT_EQ(filed.keys(), (QStringList{QStringLiteral("传票.pdf"), QStringLiteral("起诉状.pdf")}));
        const QString staged = folders.stagingFolder() + QLatin1Char('/') + task.id.toString(QUuid::WithoutBraces).toLower();
        EXPECT_EQ(folderContents(staged), filed);
        for (const DeliveryDocument &document : task.documents)
            EXPECT_EQ(QFileInfo(document.localPath.value_or(QString())).path(), caseFolder);

        // The summons became one hearing with both alarms, verified by reading it back.
        ASSERT_TRUE(task.summons.has_value());
        ASSERT_EQ(task.summons->size(), 1);
        EXPECT_EQ(task.summons->first().caseNumber, caseNumber);
        ASSERT_TRUE(task.hearingCalendarRecords.has_value());
        ASSERT_EQ(task.hearingCalendarRecords->size(), 1);
        EXPECT_EQ(task.hearingCalendarRecords->first().status, HearingCalendarWriteStatus::created);
        const QList<QByteArray> events = calendarEvents();
        ASSERT_EQ(events.size(), 1);
        EXPECT_TRUE(events.first().contains("DTSTART:20240305T063000Z")) << events.first().toStdString();
        EXPECT_EQ(events.first().count("BEGIN:VALARM"), 2);

        // Every step is in the log, in order.
        logAfterFirstRun = awaitTask(JSONLAuditStore(folders.auditFile()).loadEvents());
        QStringList kinds;
        for (const AuditEvent &event : logAfterFirstRun) {
            if (event.taskID == task.id)
                kinds.append(rawValue(event.kind) + QLatin1Char('/') + rawValue(event.outcome));
        }
        EXPECT_EQ(kinds, (QStringList{
                             QStringLiteral("caseMatchEvaluated/succeeded"),
                             QStringLiteral("downloadPlanned/succeeded"),
                             QStringLiteral("documentDownloaded/succeeded"),
                             QStringLiteral("documentDownloaded/succeeded"),
                             QStringLiteral("summonsRecognized/succeeded"),
                             QStringLiteral("hearingCalendarCreated/succeeded"),
                             QStringLiteral("archivePlanned/succeeded"),
                             QStringLiteral("documentArchived/succeeded"),
                             QStringLiteral("documentArchived/succeeded"),
                         }));
        EXPECT_EQ(task.archiveAuditComplete.value_or(true), true);

        // A second run finds nothing new: no task, no fetch, no file, no hearing.
        const int fetchedBefore = site->pdfRequestCount();
        store->startProcessing(DeliveryProcessingScope::newMessages);
        waitForRunToEnd(*store);
        EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
        EXPECT_EQ(site->pdfRequestCount(), fetchedBefore);
        EXPECT_EQ(folderContents(caseFolder), filed);
        EXPECT_EQ(calendarEvents(), events);
        finished = task;
    }

    // After a restart the same state is read back.
    const auto restarted = liveStore();
    EXPECT_EQ(restarted->tasks(), QList<DeliveryTask>{*finished});
    EXPECT_EQ(restarted->downloadState(finished->id), CourtDownloadState::idle());
    EXPECT_EQ(restarted->archiveState(finished->id), CaseArchiveState::idle());
    EXPECT_TRUE(restarted->pendingArchiveTasks().isEmpty());
}

} // namespace
