/*
 * Assembles DeliveryStore objects whose SQLite, JSON and settings paths all lie under one
 * temporary folder, and supplies sample tasks and a downloader that fails on purpose. Stores made
 * from the same ReviewStoreFolders share those paths, which is how restartedStore() can find what
 * an earlier store wrote.
 */
#include "ReviewStoreFolders.h"

#include "common/AwaitTask.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/CourtDownloadError.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

ReviewStoreFolders::ReviewStoreFolders()
{
    // Non-fatal checks, since a fatal gtest assertion cannot be used in a constructor. Only the
    // case root is created here; the data folder is just a path so far.
    EXPECT_TRUE(m_folder.isValid());
    EXPECT_TRUE(QDir().mkpath(caseRoot()));
}

QString ReviewStoreFolders::addCaseFolder(const QString &name) const
{
    const QString path = caseRoot() + QLatin1Char('/') + name;
    // mkpath() also succeeds for a folder that already exists, so adding the same name twice is
    // harmless.
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

// The tasks go straight to the store's constructor and are not written to the task file here.
std::unique_ptr<DeliveryStore> ReviewStoreFolders::makeStore(QList<DeliveryTask> tasks,
                                                             std::shared_ptr<CourtDocumentDownloadServicing> downloader) const
{
    const QString data = dataFolder();
    DeliveryStoreServices services {
        .messagesDataSource =
            std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(root() + QStringLiteral("/chat.db"))),
        .caseDirectoryIndexer = DeliveryStore::defaultCaseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore {.defaults = std::make_shared<QSettings>(
                                                    root() + QStringLiteral("/defaults.ini"), QSettings::IniFormat)},
        .auditStore = std::make_shared<JSONLAuditStore>(data + QStringLiteral("/audit-events-v1.jsonl")),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(data + QStringLiteral("/delivery-tasks-v1.json")),
        .messagesCursorStore =
            std::make_shared<JSONMessagesSyncCursorStore>(data + QStringLiteral("/messages-sync-cursor-v1.json")),
        .documentDownloader = std::move(downloader),
        .localDataMaintenance = LocalDataMaintenanceService(data, data + QStringLiteral("/DownloadStaging")),
    };
    return std::make_unique<DeliveryStore>(std::move(tasks), AppSafetySettings {}, std::move(services), true);
}

std::unique_ptr<DeliveryStore> ReviewStoreFolders::restartedStore() const
{
    // Starts with no tasks, so those it holds after preparation did not come from the caller. Let
    // the earlier store finish writing first.
    auto store = makeStore({});
    awaitTask(store->prepareLocalServicesIfNeeded());
    return store;
}

QCoro::Task<CourtDocumentDownloadResult> RecordingDownloader::downloadDocuments(QString deliveryLink, QUuid taskID)
{
    // The link is dropped; only the task ID is kept.
    Q_UNUSED(deliveryLink);
    requestedTaskIDs.append(taskID);
    throw CourtDownloadError::network(QStringLiteral("测试中不连接法院站点"));
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // the call itself instead of being delivered through the returned task.
    co_return {};
}

// `minute` tells tasks apart: 2 gives message ID 2002, 09:02 and a case number ending in 102. It
// must stay within 0 to 59 for a valid time. The ID is new on each call.
DeliveryTask reviewTask(int minute, DeliveryTaskStatus status)
{
    return {.id = QUuid::createUuid(),
            .messageID = 2000 + minute,
            .receivedAt = QDateTime(QDate(2024, 5, 6), QTime(9, minute), QTimeZone::utc()),
            .sender = QStringLiteral("12368"),
            .courtName = QStringLiteral("北京市朝阳区人民法院"),
            .caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(100 + minute),
            .status = status};
}

QString courtLink()
{
    return QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
                          "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff");
}
