/*
 * Runs message processing from end to end against a fixture Messages database and real files in
 * the test's folders. Messages are read, turned into tasks, matched to a case folder and handed to
 * a download step, after which the cursor, the task file, the audit log and the run summary are
 * compared. In the fixture class the download step is replaced by a recorder that can also call
 * back into the store in the middle of a run. Further tests cover cancelling, a change made during
 * a sync, restarting from the same files, and a task file that cannot be read.
 */
#include "common/AwaitTask.h"
#include "common/MessagesDatabaseFixture.h"
#include "LaterMessagesSource.h"
#include "StoreTestSupport.h"
#include "common/TestSupport.h"

#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "platform/core/DateFormats.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString caseNumber = QStringLiteral("（2024）京0105民初100号");
// Begins with the full case number, so the folder can be matched by the number alone.
const QString caseFolderName = caseNumber + QStringLiteral("张三诉李四");

QString linkedText(const QString &number)
{
    return QStringLiteral("【北京市朝阳区人民法院】") + number + QStringLiteral("张三：请查收送达文书 ") + deliveryLink();
}

// Seconds since 2001 for a row received on 2024-05-06 at 09:00 plus `offset` seconds.
qint64 rowDate(int offset)
{
    // A larger offset gives a later message: rowDate(1) is 09:00:01 and rowDate(3) is 09:00:03.
    return qint64(DateFormats::secondsSinceReferenceDate(
               QDateTime(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc())))
           + offset;
}

// Each store made here uses the same folders, so a second preparedStore() in one test behaves like
// a restart of the program.
class ProcessingRunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        database = std::make_unique<MessagesDatabaseFixture>(folders.messagesDatabase());
        database->addHandle(1, QStringLiteral("+8612368"));
        database->addHandle(2, QStringLiteral("10086"));
        // Rows 1 to 3 cover three cases: a linked notice that becomes ready to download, a notice
        // without a link that is set aside, and a linked text from another sender that is not
        // fetched at all.
        database->addMessage({.rowID = 1, .handleID = 1, .date = rowDate(1), .text = linkedText(caseNumber)});
        database->addMessage({.rowID = 2,
                              .handleID = 1,
                              .date = rowDate(2),
                              .text = QStringLiteral("【北京市朝阳区人民法院】请关注案件进展。")});
        database->addMessage({.rowID = 3, .handleID = 2, .date = rowDate(3), .text = linkedText(caseNumber)});
        caseRoot = folders.root() + QStringLiteral("/案件");
        QDir().mkpath(caseRoot + QLatin1Char('/') + caseFolderName);
    }

    std::unique_ptr<DeliveryStore> preparedStore()
    {
        auto store = folders.makeStore();
        // Installed before the preparation, so no run can reach the real download. The lambda
        // captures the fixture, which must therefore outlive the store.
        DeliveryStoreTestAccess::setDownloadStep(*store, [this](QUuid taskID) -> QCoro::Task<> {
            // Recorded before the callback runs, so a download during which the run is cancelled
            // still counts.
            downloaded.append(taskID);
            if (onDownload)
                onDownload();
            co_return;
        });
        awaitTask(store->prepareLocalServicesIfNeeded());
        return store;
    }

    StoreFolders folders;
    std::unique_ptr<MessagesDatabaseFixture> database;
    QString caseRoot;
    QList<QUuid> downloaded;
    // Looked up at each download, so a test may set it after the store is prepared. Empty means
    // that the step only records the id.
    std::function<void()> onDownload;
};

TEST_F(ProcessingRunTest, NewMessagesBecomeMatchedTasksTheCursorAdvancesAndASecondRunImportsNothing)
{
    auto store = preparedStore();
    awaitTask(store->chooseCaseRoot(caseRoot, true));
    ASSERT_EQ(store->caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::available)
        << store->caseDirectoryConnectionState().detail.toStdString();
    EXPECT_EQ(store->indexedCaseCount(), 1);

    // Pressed again from the run's own download step, while the run is certainly under way: ignored.
    bool pressedDuringTheRun = false;
    onDownload = [&] {
        // Proves that the second press below falls within the run. Without it the test could pass
        // merely because the run had already ended.
        pressedDuringTheRun = store->hasProcessingTask();
        store->startProcessing(DeliveryProcessingScope::allDeliveries);
    };
    store->startProcessing(DeliveryProcessingScope::newMessages);
    waitForRunToEnd(*store);
    EXPECT_TRUE(pressedDuringTheRun);

    ASSERT_EQ(store->tasks().size(), 2) << store->syncState().detail.toStdString();
    // Row 2 is the later message and is listed first. The selection checked below falls on this
    // first entry even though it is ignored.
    const DeliveryTask &ignored = store->tasks().at(0);
    const DeliveryTask &ready = store->tasks().at(1);
    EXPECT_EQ(ignored.messageID, 2);
    EXPECT_EQ(ignored.status, DeliveryTaskStatus::ignored);
    EXPECT_EQ(ready.messageID, 1);
    EXPECT_EQ(ready.status, DeliveryTaskStatus::readyToDownload);
    EXPECT_EQ(ready.matchedCasePath, caseRoot + QLatin1Char('/') + caseFolderName);
    EXPECT_EQ(ready.matchBasis, CaseMatchBasis::caseNumber);
    EXPECT_EQ(ready.auditNote, QStringLiteral("同步导入：案号唯一匹配，等待用户确认下载。"));
    EXPECT_EQ(store->selectedTaskID(), ignored.id);
    // One entry only: the ignored task is not downloaded, and the second press has not started
    // another pass over the ready one.
    EXPECT_EQ(downloaded, QList<QUuid>{ready.id});

    const std::optional<MessagesReadCursor> cursor = awaitTask(JSONMessagesSyncCursorStore(folders.cursorFile()).load());
    ASSERT_TRUE(cursor);
    // The cursor stops at row 2 although row 3 is in the database, so a row from the other sender
    // does not move it.
    EXPECT_EQ(cursor->messageID, 2);
    EXPECT_EQ(store->messagesCursor(), cursor);
    EXPECT_EQ(DeliveryTask::decodeList(readTestFile(folders.taskFile())), store->tasks());

    ASSERT_TRUE(store->lastAutomationSummary());
    const DeliveryAutomationSummary summary = *store->lastAutomationSummary();
    EXPECT_EQ(summary.sync.scope, DeliveryProcessingScope::newMessages);
    // Two fetched rows split into one ready and one ignored task, and only the ready one counts as
    // an attempted download.
    EXPECT_EQ(summary.sync.fetchedCount, 2);
    EXPECT_EQ(summary.sync.importedCount, 2);
    EXPECT_EQ(summary.sync.readyCount, 1);
    EXPECT_EQ(summary.sync.ignoredCount, 1);
    EXPECT_EQ(summary.attemptedDownloadCount, 1);
    EXPECT_FALSE(summary.wasCancelled);
    EXPECT_EQ(store->batchProgress()->completedCount, 1);
    EXPECT_FALSE(store->isProcessingDeliveries());

    const QList<AuditEvent> log = JSONLAuditStore::decodeLog(readTestFile(folders.auditFile()));
    ASSERT_GE(log.size(), 3);
    // The sync event comes last and its count is the number of imported messages, here 2.
    EXPECT_EQ(log.last().kind, AuditEventKind::messagesSynchronized);
    EXPECT_EQ(log.last().matchCount, 2);
    for (const AuditEvent &event : log)
        EXPECT_NE(event.kind, AuditEventKind::deliveryLinkRepaired);

    // Emptied so that the list shows the second run alone. With the cursor at row 2 that run has
    // nothing to import and nothing to download.
    downloaded.clear();
    store->startProcessing(DeliveryProcessingScope::newMessages);
    waitForRunToEnd(*store);
    EXPECT_EQ(store->tasks().size(), 2);
    EXPECT_EQ(store->lastAutomationSummary()->sync.importedCount, 0);
    EXPECT_EQ(store->lastAutomationSummary()->attemptedDownloadCount, 0);
    EXPECT_TRUE(downloaded.isEmpty());
}

TEST_F(ProcessingRunTest, StopDuringTheFirstOfThreeDownloadsEndsBeforeTheSecond)
{
    // Rows 10 to 12 join row 1 of the fixture, so four tasks are ready, which is the totalCount of
    // 4 below. No case root is chosen, and the tasks are still queued for download.
    for (int row = 10; row < 13; ++row)
        database->addMessage({.rowID = row,
                              .handleID = 1,
                              .date = rowDate(row),
                              .text = linkedText(QStringLiteral("（2024）京0105民初%1号").arg(row))});
    auto store = preparedStore();
    // Cancels from inside the first download. That download still finishes and is counted as
    // attempted and completed; the request takes effect before the next one begins.
    onDownload = [&] { store->cancelProcessing(); };

    store->startProcessing(DeliveryProcessingScope::allDeliveries);
    waitForRunToEnd(*store);

    EXPECT_EQ(downloaded.size(), 1);
    ASSERT_TRUE(store->lastAutomationSummary());
    EXPECT_TRUE(store->lastAutomationSummary()->wasCancelled);
    EXPECT_EQ(store->lastAutomationSummary()->attemptedDownloadCount, 1);
    ASSERT_TRUE(store->batchProgress());
    EXPECT_EQ(store->batchProgress()->totalCount, 4);
    EXPECT_EQ(store->batchProgress()->completedCount, 1);
    // The request stays visible in the progress after the run has ended.
    EXPECT_TRUE(store->batchProgress()->cancellationRequested);
}

TEST_F(ProcessingRunTest, ReviewChangeMadeWhileTheSyncReadsIsKept)
{
    DeliveryTask earlier = makeTask(1, DeliveryTaskStatus::readyToDownload);
    // Same message id as row 1, so the sync reads the message of a task that already exists.
    earlier.messageID = 1;
    DeliveryStoreServices services = folders.services();
    // Wraps the real source so that the read does not finish at once. The assertion after the call
    // checks that the sync is indeed suspended.
    services.messagesDataSource = std::make_shared<LaterMessagesSource>(services.messagesDataSource);
    auto store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{earlier}, AppSafetySettings{}, std::move(services),
                                                 true);
    QCoro::Task<> sync = store->synchronizeMessages(DeliveryProcessingScope::allDeliveries);
    ASSERT_FALSE(sync.isReady());
    // Made after the sync has begun and before its result is merged. Merging into a copy of the
    // list taken at the start would undo it.
    store->moveToManualReview(earlier.id, QStringLiteral("需要人工核对"));
    QCoro::waitFor(sync);

    ASSERT_EQ(store->syncState().kind, DeliverySyncState::Kind::succeeded);
    const std::optional<DeliveryTask> kept = store->task(earlier.id);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->manualReviewLocked);
    EXPECT_EQ(kept->reviewReason, QStringLiteral("需要人工核对"));
    // Row 1 is merged into the existing task and row 2 adds one, which makes two and no duplicate.
    EXPECT_EQ(store->tasks().size(), 2);
    const QList<DeliveryTask> saved = DeliveryTask::decodeList(readTestFile(folders.taskFile()));
    EXPECT_EQ(saved, store->tasks());
}

TEST_F(ProcessingRunTest, RestartRestoresTasksCursorCaseRootAndFailureStates)
{
    QList<DeliveryTask> tasksBefore;
    std::optional<MessagesReadCursor> cursorBefore;
    QUuid readyID;
    {
        // The inner scope destroys this store before the next is made, so whatever the second one
        // knows comes from the files and the settings.
        auto store = preparedStore();
        awaitTask(store->chooseCaseRoot(caseRoot, true));
        store->startProcessing(DeliveryProcessingScope::newMessages);
        waitForRunToEnd(*store);
        tasksBefore = store->tasks();
        cursorBefore = store->messagesCursor();
        // Index 1 is the ready task, because the later, ignored message is listed first.
        readyID = tasksBefore.at(1).id;
        // The failure is written to the audit log only; the task itself is not changed.
        awaitTask(store->appendAudit(DeliveryStore::makeTaskAuditEvent(AuditEventKind::documentDownloadFailed,
                                                                       AuditOutcome::failed, tasksBefore.at(1))));
    }
    auto restarted = preparedStore();
    EXPECT_EQ(restarted->tasks(), tasksBefore);
    EXPECT_EQ(restarted->selectedTaskID(), tasksBefore.first().id);
    EXPECT_EQ(restarted->messagesCursor(), cursorBefore);
    EXPECT_EQ(restarted->caseRootURL(), caseRoot);
    EXPECT_EQ(restarted->indexedCaseCount(), 1);
    EXPECT_TRUE(restarted->settings().caseDirectoryAccessEnabled);
    // Rebuilt from the audit event appended before the restart, since the saved task says nothing
    // about a failure.
    EXPECT_EQ(restarted->downloadState(readyID).kind, CourtDownloadState::Kind::failed);
    EXPECT_TRUE(restarted->downloadState(readyID).retryable);
    EXPECT_EQ(restarted->auditConnectionState(),
              ServiceConnectionState::available(QStringLiteral("最小字段日志已就绪")));

    // The folder at the bookmarked path is replaced: that is lost authorisation, not a bookmark to renew.
    const QByteArray bookmark = folders.defaults()->value(QStringLiteral("caseRootSecurityScopedBookmark")).toByteArray();
    ASSERT_TRUE(QDir().rename(caseRoot, caseRoot + QStringLiteral("-old")));
    // The new folder has the same path and holds the same case folder, so a check by path alone
    // would accept it.
    ASSERT_TRUE(QDir().mkpath(caseRoot + QLatin1Char('/') + caseFolderName));
    auto moved = preparedStore();
    EXPECT_EQ(moved->caseDirectoryConnectionState(),
              ServiceConnectionState::permissionRequired(QStringLiteral("既有目录授权已失效，请重新选择案件根目录")));
    EXPECT_FALSE(moved->caseRootURL());
    // The stored bookmark must stay byte for byte as it was. Renewing it here would quietly grant
    // access to the replacement folder.
    EXPECT_EQ(folders.defaults()->value(QStringLiteral("caseRootSecurityScopedBookmark")).toByteArray(), bookmark);
}

TEST_F(ProcessingRunTest, TaskFileThatCannotBeSetAsideIsNeverReplaced)
{
    const QString elsewhere = folders.root() + QStringLiteral("/history.json");
    writeTestFile(elsewhere, "[{\"broken\": true}]");
    QDir().mkpath(folders.dataFolder());
    // The task path is a link to a broken file elsewhere. The data folder has to exist before the
    // link can be made.
    ASSERT_TRUE(QFile::link(elsewhere, folders.taskFile()));

    auto store = preparedStore();
    ASSERT_EQ(store->syncState().kind, DeliverySyncState::Kind::failed);
    // Kept because the run below must leave this message standing and not cover it with a result
    // of its own.
    const QString loadFailure = store->syncState().detail;
    EXPECT_TRUE(loadFailure.startsWith(QStringLiteral("本地收件箱加载失败：")));
    EXPECT_TRUE(store->isTaskFileProtected());

    store->startProcessing(DeliveryProcessingScope::newMessages);
    waitForRunToEnd(*store);
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_EQ(store->syncState(), DeliverySyncState::failed(loadFailure));
    // No summary means that the run ended without doing its work, so there was nothing to save
    // over the protected file.
    EXPECT_FALSE(store->lastAutomationSummary());
    // Both ends are checked: the link has not been replaced by a regular file, and nothing was
    // written through it to the target.
    EXPECT_TRUE(QFileInfo(folders.taskFile()).isSymLink());
    EXPECT_EQ(readTestFile(elsewhere), QByteArray("[{\"broken\": true}]"));
}

TEST_F(ProcessingRunTest, UnreadableTaskFileSetAsideLetsWorkGoOn)
{
    writeTestFile(folders.taskFile(), "[{\"broken\": true}]");
    auto store = preparedStore();
    ASSERT_EQ(store->syncState().kind, DeliverySyncState::Kind::failed);
    // Protection is off once the broken file has been moved away, although the load failure is
    // still published.
    EXPECT_FALSE(store->isTaskFileProtected());
    const QStringList aside = QDir(folders.dataFolder()).entryList({QStringLiteral("*.unreadable-*")});
    // Exactly one copy is kept in the data folder, with the original bytes, so the old content can
    // still be recovered by hand.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readTestFile(folders.dataFolder() + QLatin1Char('/') + aside.first()), QByteArray("[{\"broken\": true}]"));
}

// A body-only notice is rendered and its body cleared; reading its message again after a restart,
// with nothing new in Messages, must not write the task file at all.
TEST(ProcessingRunRestartTest, SecondRunAfterARestartLeavesADownloadedNoticeByteForByte)
{
    StoreFolders folders;
    MessagesDatabaseFixture database(folders.messagesDatabase());
    database.addHandle(1, QStringLiteral("+8612368"));
    database.addMessage({.rowID = 1,
                         .handleID = 1,
                         .date = rowDate(1),
                         .text = QStringLiteral("【北京市朝阳区人民法院】") + caseNumber
                                 + QStringLiteral("张三：开庭通知书：请于2024年6月3日上午9时到本院第一法庭出庭。")});
    // Each call builds a new store on the same folders, so the second call is the restart. The
    // download step is not replaced here, so the notice goes through the real rendering.
    const auto processedAllOnce = [&] {
        auto store = folders.makeStore();
        awaitTask(store->prepareLocalServicesIfNeeded());
        store->startProcessing(DeliveryProcessingScope::allDeliveries);
        waitForRunToEnd(*store);
        return store;
    };

    // Copies the task before the temporary store is destroyed. value(0) gives a default task if
    // the list is empty, so the test then fails at the status check and does not crash.
    const DeliveryTask downloaded = processedAllOnce()->tasks().value(0);
    ASSERT_EQ(downloaded.status, DeliveryTaskStatus::downloaded) << downloaded.auditNote.toStdString();
    ASSERT_FALSE(downloaded.messageBody.has_value());
    // Read after the first store is gone, so no late write of that run can slip in between this
    // copy and the second run.
    const QByteArray saved = readTestFile(folders.taskFile());

    EXPECT_EQ(processedAllOnce()->tasks(), QList<DeliveryTask>{downloaded});
    // Comparing bytes also catches a rewrite that would decode to equal tasks but differ in form.
    EXPECT_EQ(readTestFile(folders.taskFile()), saved);
}

} // namespace
