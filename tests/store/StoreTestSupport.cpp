/*
 * Builds delivery stores over files in a temporary folder, along with sample tasks to put in them.
 * A test keeps one StoreFolders and asks it for stores; services() makes new service objects on
 * each call but with the same paths, so a second store can pick up what the first left on disk.
 * The folder is deleted with its StoreFolders, which must therefore outlive the stores made from
 * it.
 */
#include "StoreTestSupport.h"

#include "common/TestSupport.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUrl>

#include <gtest/gtest.h>

StoreFolders::StoreFolders()
{
    // A constructor cannot use the ASSERT macros, which return a value-less result, so a failure
    // here is recorded and the test goes on.
    EXPECT_TRUE(m_folder.isValid());
}

std::shared_ptr<QSettings> StoreFolders::defaults() const
{
    // QSettings objects on the same file within one process share their values, so a test sees the
    // store's changes without a sync.
    return std::make_shared<QSettings>(defaultsFile(), QSettings::IniFormat);
}

DeliveryStoreServices StoreFolders::services() const
{
    return DeliveryStoreServices{
        .messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(messagesDatabase())),
        .caseDirectoryIndexer = caseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore{.defaults = defaults()},
        .auditStore = std::make_shared<JSONLAuditStore>(auditFile()),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(taskFile()),
        .messagesCursorStore = std::make_shared<JSONMessagesSyncCursorStore>(cursorFile()),
        .localDataMaintenance = LocalDataMaintenanceService(dataFolder(), stagingFolder()),
    };
}

CaseDirectoryIndexer StoreFolders::caseDirectoryIndexer() const
{
    CaseDirectoryIndexer indexer = DeliveryStore::defaultCaseDirectoryIndexer();
    // Only the cache is replaced; the rest stays as the default indexer sets it up.
    indexer.indexCache = std::make_shared<CaseDirectoryIndexCache>(
        indexCacheFile(), LocalCaseDirectoryDocumentEvidenceReader().readingSignature());
    return indexer;
}

std::unique_ptr<DeliveryStore> StoreFolders::makeStore(QList<DeliveryTask> initialTasks, bool loadPersistedTasks) const
{
    return std::make_unique<DeliveryStore>(std::move(initialTasks), AppSafetySettings{}, services(),
                                           loadPersistedTasks);
}

void waitForRunToEnd(const DeliveryStore &store)
{
    QDeadlineTimer deadline(fileWorkMilliseconds);
    // Each pass handles pending events for at most about 20 ms, so the deadline is checked again
    // even while events keep coming.
    while (store.hasProcessingTask() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A fatal failure leaves only this function; the calling test carries on unless it checks for
    // it.
    ASSERT_FALSE(store.hasProcessingTask());
}

// The second must be 0 to 59 to give a valid time. For example, 5 gives message ID 105, 07:08:05
// and a case number ending in 105号; repeating it repeats all of these, but the task ID is new.
DeliveryTask makeTask(int second, DeliveryTaskStatus status)
{
    return DeliveryTask{.id = QUuid::createUuid(),
                        .messageID = 100 + second,
                        .receivedAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, second), QTimeZone::utc()),
                        .sender = QStringLiteral("12368"),
                        .caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(100 + second),
                        .originalURL = deliveryLink(),
                        .status = status};
}

QString deliveryLink()
{
    // The parameters follow the '#', so QUrl counts them as part of the fragment, not the query.
    return QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
                          "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff");
}
