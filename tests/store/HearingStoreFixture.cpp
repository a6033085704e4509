/*
 * Runs a store against a calendar server started for the test, with the PDFs, task file and audit
 * log on disk. SetUp has to start the server and create the settings and the prompt before
 * makeStore wires them into the live services. The line builders give the court text that
 * writeDocument turns into PDFs, and the readers at the end look at the disk and the server, not
 * at the store's memory.
 */
#include "HearingStoreFixture.h"

#include "common/AwaitTask.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"
#include "hearing/LiveCalendarPermissionService.h"
#include "hearing/LiveCourtSummonsRecognizer.h"
#include "hearing/LiveHearingCalendarService.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "platform/calendar/CalDAVEventStore.h"

#include <QDir>
#include <QFileInfo>

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

void HearingStoreFixture::SetUp()
{
    // Skipping in SetUp also keeps the test body from running, so no test meets the null prompt
    // and settings.
    if (!RadicaleServer::isInstalled())
        GTEST_SKIP() << "radicale is not installed (scripts/install-deps installs it)";
    // start() returns its error text; an empty string means the server runs, and any other text
    // shows up in the failure.
    ASSERT_EQ(server.start(), QString());
    calendarSettings = folders.defaults();
    prompt = std::make_shared<FakeAccountPrompt>(account());
}

CalDAVAccount HearingStoreFixture::account() const
{
    return CalDAVAccount{.serverURL = server.baseURL(), .userName = server.userName(), .password = server.password()};
}

std::shared_ptr<CalDAVEventStore>
HearingStoreFixture::eventStore(std::shared_ptr<CalendarAccountPrompting> accountPrompt) const
{
    // The loopback server's account is titled "iCloud", as iCloud's own would be.
    return std::make_shared<CalDAVEventStore>(
        credentials, std::move(accountPrompt),
        CalDAVStoreOptions{.settings = calendarSettings, .iCloudDomain = QStringLiteral("127.0.0.1")});
}

std::unique_ptr<DeliveryStore> HearingStoreFixture::makeStore(QList<DeliveryTask> tasks, bool loadPersistedTasks)
{
    // As the live factory wires them: the permission service and the calendar service on separate
    // event stores that share the remembered account.
    DeliveryStoreServices services = folders.services();
    services.calendarPermissionService = std::make_shared<LiveCalendarPermissionService>(eventStore(prompt));
    services.summonsRecognizer = std::make_shared<LiveCourtSummonsRecognizer>(30, 120000);
    // This event store gets no prompt, so it cannot ask for an account: it depends on the
    // credentials and settings it shares with the permission service's store.
    services.hearingCalendarService = std::make_shared<LiveHearingCalendarService>(
        eventStore(nullptr), QStringLiteral("开庭"), calendarSettings, QList<double>{-604800, -86400});
    // Runs after the live services are in place, so a replacement made here is the one the store
    // gets.
    if (adjustServices)
        adjustServices(services);
    return std::make_unique<DeliveryStore>(std::move(tasks), AppSafetySettings{}, std::move(services), loadPersistedTasks);
}

DeliveryDocument HearingStoreFixture::writeDocument(const QString &path, const QStringList &lines)
{
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    SummonsPdfWriter::writeTextLayer(path, lines);
    return DeliveryDocument{.id = QUuid::createUuid(), .name = QFileInfo(path).fileName(), .localPath = path};
}

// The time goes in as given, right after the fixed date: the default yields 应到时间：2024年3月5日 14：30,
// with a full-width colon.
QStringList HearingStoreFixture::summonsLines(const QString &caseNumber, const QString &time)
{
    return {
        utf8("北京市朝阳区人民法院"),
        utf8("传　票"),
        utf8("案号：") + caseNumber,
        utf8("案由：民间借贷纠纷"),
        utf8("被传唤人：张三"),
        utf8("传唤事由：开庭"),
        utf8("应到时间：2024年3月5日 ") + time,
        utf8("应到处所：第一法庭"),
        utf8("承办法官：李明"),
        utf8("书记员：王芳"),
    };
}

// Besides the 应到时间 line, the judge and clerk lines are left out too.
QStringList HearingStoreFixture::summonsLinesWithoutTime(const QString &caseNumber)
{
    return {
        utf8("北京市朝阳区人民法院"),
        utf8("传　票"),
        utf8("案号：") + caseNumber,
        utf8("案由：民间借贷纠纷"),
        utf8("被传唤人：张三"),
        utf8("传唤事由：开庭"),
        utf8("应到处所：第一法庭"),
    };
}

// Here the case number stands on a line of its own, without the 案号： label that the summons texts
// put before it.
QStringList HearingStoreFixture::complaintLines(const QString &caseNumber)
{
    return {
        utf8("北京市朝阳区人民法院"),
        utf8("民事起诉状副本"),
        caseNumber,
        utf8("原告张三与被告李四民间借贷纠纷一案，现将起诉状副本送达。"),
    };
}

QString HearingStoreFixture::stagingFolder(const DeliveryTask &task) const
{
    return folders.stagingFolder() + QLatin1Char('/') + task.id.toString(QUuid::WithoutBraces).toLower();
}

QList<AuditEvent> HearingStoreFixture::auditLog() const
{
    // No log file yet counts as no events, so a test can assert that nothing was audited.
    if (!QFileInfo::exists(folders.auditFile()))
        return {};
    return JSONLAuditStore::decodeLog(readTestFile(folders.auditFile()));
}

QList<DeliveryTask> HearingStoreFixture::savedTasks() const
{
    // A second task store on the same file shows what was really saved, whatever the store under
    // test holds in memory.
    JSONDeliveryTaskStore store(folders.taskFile());
    return awaitTask(store.loadTasks());
}

QList<QByteArray> HearingStoreFixture::calendarEvents() const
{
    // One flat list over all collections, so an event stored in two calendars appears twice.
    QList<QByteArray> events;
    for (const QString &collection : server.collections())
        events.append(server.storedEvents(collection));
    return events;
}
