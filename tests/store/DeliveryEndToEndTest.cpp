#include "ArchiveStoreFixture.h"
#include "common/AwaitTask.h"
#include "HearingStoreFixture.h"
#include "common/CalDAVFront.h"
#include "common/MessagesDatabaseFixture.h"

#include "common/CourtDeliverySite.h"
#include "common/CourtSiteProxyFactory.h"
#include "common/LiveTestParts.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"
#include "model/JSONLAuditStore.h"
#include "platform/core/DateFormats.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

namespace {

const QString caseNumber = QStringLiteral("（2024）京0105民初12345号");
const QString caseFolderName = caseNumber + QStringLiteral("张三诉李四");

QByteArray textLayerPDF(const QString &folder, const QString &name, const QStringList &lines)
{
    const QString path = folder + QLatin1Char('/') + name;
    SummonsPdfWriter::writeTextLayer(path, lines);
    return readTestFile(path);
}

class DeliveryEndToEndTest : public HearingStoreFixture
{
protected:
    void SetUp() override
    {
        HearingStoreFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString pdfFolder = folders.root() + QStringLiteral("/pdf");
        QDir().mkpath(pdfFolder);
        site = std::make_unique<CourtDeliverySite>(QMap<QString, QList<CourtSiteDocument>>{
            {QStringLiteral("delivery"),
             {{.fileName = QStringLiteral("complaint.pdf"),
               .title = QStringLiteral("起诉状.pdf"),
               .bytes = textLayerPDF(pdfFolder, QStringLiteral("complaint.pdf"), complaintLines(caseNumber))},
              {.fileName = QStringLiteral("summons.pdf"),
               .title = QStringLiteral("传票.pdf"),
               .bytes = textLayerPDF(pdfFolder, QStringLiteral("summons.pdf"), summonsLines(caseNumber))}}}});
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
                                      + QStringLiteral("张三：请查收送达文书 ")
                                      + CourtDeliverySite::deliveryLink(QStringLiteral("delivery"))});
    }

    void TearDown() override { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }

    // Every service real, as the live factory wires them, on this test's folders, site and server.
    std::unique_ptr<DeliveryStore> liveStore(int calendarTimeoutMilliseconds = CalDAVStoreOptions {}.timeoutMilliseconds)
    {
        const LiveTestParts parts{.site = site.get(),
                                  .stagingFolder = folders.stagingFolder(),
                                  .credentials = credentials,
                                  .accountPrompt = prompt,
                                  .calendarSettings = calendarSettings,
                                  .calendarTimeoutMilliseconds = calendarTimeoutMilliseconds};
        DeliveryStoreServices services = parts.services(folders.services());
        auto store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, std::move(services), true);
        awaitTask(store->prepareLocalServicesIfNeeded());
        return store;
    }

    std::unique_ptr<CourtDeliverySite> site;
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

struct WithheldAnswerRow {
    const char *name;
    const char *method;
    // What writing the hearing again records once the server answers: the event it stored although its
    // answer never came, or the event written then.
    HearingCalendarWriteStatus rewritten;
};

const WithheldAnswerRow withheldAnswerRows[] = {
    {.name = "write", .method = "PUT", .rewritten = HearingCalendarWriteStatus::alreadyExists},
    {.name = "duplicateSearch", .method = "REPORT", .rewritten = HearingCalendarWriteStatus::created},
    {.name = "discovery", .method = "PROPFIND", .rewritten = HearingCalendarWriteStatus::created},
};

// What a hearing record or the connection says when the server's answer did not come within the wait.
QString silenceSentence(int waitMilliseconds)
{
    return QStringLiteral("无法连接日历服务器：服务器未在 %1 秒内响应").arg((waitMilliseconds + 999) / 1000);
}

// The calendar account's server behind a front that can stop answering one kind of request.
class StalledCalendarTest : public DeliveryEndToEndTest
{
protected:
    void SetUp() override
    {
        DeliveryEndToEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        front = std::make_unique<CalDAVFront>(QUrl(server.baseURL()).port());
        CalDAVAccount frontAccount = account();
        frontAccount.serverURL = front->baseURL();
        prompt->setAnswer(frontAccount);
    }

    // A store whose calendar waits two seconds for an answer: only for a test whose first calendar request
    // is withheld, so no answer of the server, however slowly it writes, races that wait.
    static constexpr int impatientWait = 2000;
    std::unique_ptr<DeliveryStore> impatientStore() { return liveStore(impatientWait); }

    std::unique_ptr<CalDAVFront> front;
};

TEST_F(StalledCalendarTest, ConnectingToAServerThatStopsAnsweringSaysSo)
{
    const auto store = impatientStore();
    front->withholdAnswersTo("PROPFIND");
    awaitTask(store->reconnectCalendarAccount());
    EXPECT_EQ(store->calendarConnectionState(),
              ServiceConnectionState::failed(QStringLiteral("日历授权请求失败：") + silenceSentence(impatientWait)));
}

// The account is connected, then its server stops answering one kind of request. The answered requests
// come before and between the withheld ones, and the server flushes its storage for them: the store
// waits as long as the program does, so only a withheld answer ever reaches the end of the wait.
class StalledCalendarRunTest : public StalledCalendarTest, public testing::WithParamInterface<WithheldAnswerRow> {};

TEST_P(StalledCalendarRunTest, TheHearingRecordSaysTheServerDidNotAnswerAndTheRunGoesOn)
{
    const int wait = CalDAVStoreOptions {}.timeoutMilliseconds;
    const QString failed = QStringLiteral("开庭日程保存失败：") + silenceSentence(wait);
    const auto store = liveStore(wait);
    awaitTask(store->chooseCaseRoot(caseRoot, true));
    awaitTask(store->requestCalendarAccess());
    ASSERT_EQ(store->calendarConnectionState().kind, ServiceConnectionState::Kind::available);

    front->withholdAnswersTo(GetParam().method);
    store->startProcessing(DeliveryProcessingScope::newMessages);
    waitForRunToEnd(*store);

    EXPECT_GT(front->withheldAnswerCount(), 0);
    ASSERT_EQ(store->tasks().size(), 1);
    DeliveryTask task = store->tasks().first();
    ASSERT_TRUE(task.hearingCalendarRecords.has_value());
    ASSERT_EQ(task.hearingCalendarRecords->size(), 1);
    EXPECT_EQ(task.hearingCalendarRecords->first().status, HearingCalendarWriteStatus::failed);
    EXPECT_EQ(task.hearingCalendarRecords->first().detail, failed);
    // The run went on and filed the documents.
    EXPECT_EQ(task.status, DeliveryTaskStatus::completed) << task.auditNote.toStdString();

    // The scan of archived cases meets the same silence and says so too.
    awaitTask(store->scanArchivedSummonses());
    EXPECT_FALSE(store->isScanningArchivedSummons());
    task = store->tasks().first();
    ASSERT_EQ(task.hearingCalendarRecords->size(), 1);
    EXPECT_EQ(task.hearingCalendarRecords->first().detail, failed);

    // Once the server answers again, writing the hearing again leaves one event.
    front->withholdAnswersTo({});
    awaitTask(store->retryHearingCalendar(task.id));
    task = store->tasks().first();
    ASSERT_EQ(task.hearingCalendarRecords->size(), 1);
    EXPECT_EQ(task.hearingCalendarRecords->first().status, GetParam().rewritten)
        << task.hearingCalendarRecords->first().detail.toStdString();
    EXPECT_EQ(calendarEvents().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, StalledCalendarRunTest, testing::ValuesIn(withheldAnswerRows),
                         [](const testing::TestParamInfo<WithheldAnswerRow> &info) { return info.param.name; });

} // namespace
