#include "DownloadStoreFixture.h"
#include "HeldConcurrentPool.h"
#include "ReviewActionSupport.h"
#include "common/AwaitTask.h"
#include "common/TestMount.h"
#include "common/TestSupport.h"

#include "platform/core/TaskScope.h"

#include <QCoroFuture>
#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace {

enum class Ending { stillWaiting, returned, threw, ownerGone };

// Awaits the operation and records how it ended.
template<typename T>
QCoro::Task<> recordEnding(QCoro::Task<T> operation, std::shared_ptr<Ending> ending)
{
    try {
        co_await std::move(operation);
        *ending = Ending::returned;
    } catch (const TaskScope::OwnerGone &) {
        *ending = Ending::ownerGone;
    } catch (...) {
        *ending = Ending::threw;
    }
}

struct LifetimeTasks {
    DeliveryTask ready {};
    DeliveryTask downloaded {};
    DeliveryTask pendingReview {};
};

// What the operation waits for, held by the test until the store has gone; the task file's saves go on only
// on a later turn of the event loop in every row.
enum class HeldBy { taskFile, auditLog, downloader, concurrentPool };

struct LifetimeRow {
    const char *name;
    // Starts the operation; an empty task when the store owns the work itself.
    std::function<QCoro::Task<>(DeliveryStore &, const LifetimeTasks &, std::shared_ptr<Ending>)> start;
    HeldBy heldBy = HeldBy::taskFile;
    bool returnsTask = true;
};

const LifetimeRow lifetimeRows[] = {
    {.name = "auditAppend",
     .start = [](DeliveryStore &store, const LifetimeTasks &, std::shared_ptr<Ending> ending) {
         return recordEnding(store.appendAudit(DeliveryStore::makeAuditEvent(AuditEventKind::messagesSynchronized,
                                                                             AuditOutcome::succeeded)),
                             std::move(ending));
     },
     .heldBy = HeldBy::auditLog},
    {.name = "taskSave",
     .start = [](DeliveryStore &store, const LifetimeTasks &, std::shared_ptr<Ending> ending) {
         return recordEnding(store.persistTasks(), std::move(ending));
     }},
    {.name = "download",
     .start = [](DeliveryStore &store, const LifetimeTasks &tasks, std::shared_ptr<Ending> ending) {
         return recordEnding(store.download(tasks.ready.id), std::move(ending));
     },
     .heldBy = HeldBy::downloader},
    {.name = "archive",
     .start = [](DeliveryStore &store, const LifetimeTasks &tasks, std::shared_ptr<Ending> ending) {
         return recordEnding(store.archiveTask(tasks.downloaded.id, false), std::move(ending));
     },
     .heldBy = HeldBy::concurrentPool},
    {.name = "finalIgnore",
     .start = [](DeliveryStore &store, const LifetimeTasks &tasks, std::shared_ptr<Ending> ending) {
         return recordEnding(store.finalIgnore(tasks.pendingReview.id), std::move(ending));
     }},
    {.name = "resumeFromManualReview",
     .start = [](DeliveryStore &store, const LifetimeTasks &tasks, std::shared_ptr<Ending> ending) {
         return recordEnding(store.resumeFromManualReview(tasks.pendingReview.id), std::move(ending));
     }},
    {.name = "moveToManualReview",
     .start = [](DeliveryStore &store, const LifetimeTasks &tasks, std::shared_ptr<Ending>) -> QCoro::Task<> {
         store.moveToManualReview(tasks.ready.id, QStringLiteral("需要人工核对。"));
         co_return;
     },
     .returnsTask = false},
};

class StoreDestroyedWhileWaitingTest : public DownloadStoreFixture, public testing::TestWithParam<LifetimeRow> {};

// The store goes while its operation waits for a service; the service then answers. Under the sanitizers a
// coroutine coming back into the destroyed store is a reported use after free.
TEST_P(StoreDestroyedWhileWaitingTest, TheOperationEndsThereWithoutTouchingTheStore)
{
    const LifetimeRow &row = GetParam();
    std::unique_ptr<TestMount> share;
    if (row.heldBy == HeldBy::auditLog) {
        if (const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling); !reason.isEmpty())
            GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
        const QString backing = folders.root() + QStringLiteral("/backing");
        ASSERT_TRUE(QDir().mkpath(backing));
        share = std::make_unique<TestMount>(TestMount::Kind::stalling, backing,
                                            folders.root() + QStringLiteral("/Share"));
        ASSERT_TRUE(share->isMounted()) << share->skipReason().toStdString();
        auditStore = std::make_shared<JSONLAuditStore>(share->path() + QLatin1Char('/') + JSONLAuditStore::fileName());
    }
    LifetimeTasks tasks{
        .ready = makeTask(1),
        .downloaded = downloadedTask(2, {QStringLiteral("判决书.pdf")}),
        .pendingReview = makeTask(3, DeliveryTaskStatus::pendingReview),
    };
    makeCaseFolder(1);
    makeCaseFolder(2);
    tasks.ready.matchedCasePath = caseFolder(1);
    tasks.downloaded.matchedCasePath = caseFolder(2);
    tasks.pendingReview.manualReviewLocked = true;
    auto store = makeDownloadStore({tasks.ready, tasks.downloaded, tasks.pendingReview});
    authorizeCaseRoot(*store);
    downloader->result = CourtDocumentDownloadResult{};
    downloader->gate = std::make_shared<TestGate>();
    taskStore->answersLater = true;
    std::optional<HeldConcurrentPool> pool;
    if (row.heldBy == HeldBy::concurrentPool)
        pool.emplace();
    if (share)
        share->stall(std::chrono::seconds(60));

    const auto ending = std::make_shared<Ending>(Ending::stillWaiting);
    QCoro::Task<> watching = row.start(*store, tasks, ending);
    if (row.heldBy == HeldBy::downloader) {
        // Waits until the download stands at the downloader's gate.
        awaitTask([](QFuture<void> reached) -> QCoro::Task<> { co_await reached; }(downloader->gate->reached()));
    }
    ASSERT_EQ(*ending, Ending::stillWaiting) << "the operation must still wait when the store goes";

    QCoro::Task<> drained = store->drained();
    ASSERT_FALSE(drained.isReady());
    store.reset();
    downloader->gate->open();
    if (pool)
        pool->release();
    if (share)
        share->release();
    awaitTask(std::move(drained));

    EXPECT_TRUE(watching.isReady());
    if (row.returnsTask) {
        EXPECT_EQ(*ending, Ending::ownerGone);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreDestroyedWhileWaitingTest, testing::ValuesIn(lifetimeRows),
                         [](const testing::TestParamInfo<LifetimeRow> &info) { return info.param.name; });

// A test waits for what it started by the store's own account of its work, not by its flags.
TEST(StoreDrainedTest, EndsOnceTheLastOperationHasReturned)
{
    StoreFolders folders;
    const DeliveryTask task = makeTask(1, DeliveryTaskStatus::pendingReview);
    DeliveryStoreServices services = folders.services();
    // The save goes on only on a later turn of the event loop: it has surely not returned when drained() is asked.
    const auto taskStore = std::make_shared<InterruptibleTaskStore>(folders.taskFile());
    taskStore->answersLater = true;
    services.taskStore = taskStore;
    const auto store =
        std::make_unique<DeliveryStore>(QList<DeliveryTask>{task}, AppSafetySettings{}, std::move(services), true);

    awaitTask(store->drained());
    store->moveToManualReview(task.id, QStringLiteral("需要人工核对。"));
    QCoro::Task<> drained = store->drained();
    EXPECT_FALSE(drained.isReady());
    awaitTask(std::move(drained));

    const QList<DeliveryTask> saved = savedTasksOf(folders);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.first().manualReviewLocked);
}

} // namespace
