/*
 * Checks what the store keeps in memory, writes to disk and publishes when tasks are changed or
 * audit events appended. Write failures are provoked by putting a plain file where the data folder
 * belongs, and overlapping operations by holding one write open. The tests then compare the
 * published states with the files, which they decode themselves. The Messages connection check is
 * covered as well: it must report and audit its outcome without importing anything.
 */
#include "common/AwaitTask.h"
#include "common/HeldLocalStores.h"
#include "common/MessagesDatabaseFixture.h"
#include "StoreTestSupport.h"
#include "common/TestSupport.h"

#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Reads the log from disk and not through the store, so it shows what was really written.
QList<AuditEvent> auditLog(const StoreFolders &folders)
{
    return JSONLAuditStore::decodeLog(readTestFile(folders.auditFile()));
}

TEST(TaskPersistenceTest, FailedSaveIsPublishedAndTheChangeStaysInMemory)
{
    StoreFolders folders;
    // The data folder's place is taken by a file, so neither folder nor task file can be written.
    writeTestFile(folders.dataFolder(), "not a folder");
    DeliveryTask task = makeTask(1);
    const auto store = folders.makeStore({task});

    // True means that the task was found and changed, not that it was saved. The failed save shows
    // only in the sync state checked below.
    EXPECT_TRUE(awaitTask(DeliveryStoreTestAccess::updateTask(*store, task.id, [](DeliveryTask &changed) {
        changed.auditNote = QStringLiteral("已改");
    })));
    EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::failed);
    EXPECT_TRUE(store->syncState().detail.startsWith(QStringLiteral("本地收件箱保存失败：")))
        << store->syncState().detail.toStdString();
    EXPECT_EQ(store->tasks().first().auditNote, QStringLiteral("已改"));
}

TEST(TaskPersistenceTest, InMemoryStoreNeverWritesTheTaskFile)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1);
    // With false as the second argument the store works in memory only: an explicit persistTasks()
    // creates no file and reports no error.
    const auto store = folders.makeStore({task}, false);
    awaitTask(store->persistTasks());
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
    EXPECT_EQ(store->syncState(), DeliverySyncState::idle());
}

TEST(TaskPersistenceTest, StoreWithDefaultServicesAuditsIntoTheStandardLog)
{
    DeliveryStore store({}, AppSafetySettings {}, DeliveryStoreServices {}, false);
    EXPECT_TRUE(awaitTask(
        store.appendAudit(DeliveryStore::makeAuditEvent(AuditEventKind::caseRootIndexed, AuditOutcome::succeeded))));
    // With no services supplied, the path must be the one a default-constructed JSONLAuditStore
    // uses.
    EXPECT_EQ(store.auditFilePath(), JSONLAuditStore().fileURL());
    EXPECT_EQ(store.auditConnectionState().kind, ServiceConnectionState::Kind::available);
}

// How often start-up publishes a change when the task file holds this many tasks to set aside.
int changesAtStartUp(int migratingTasks)
{
    StoreFolders folders;
    QList<DeliveryTask> tasks;
    for (int second = 0; second < migratingTasks; ++second) {
        DeliveryTask task = makeTask(second, DeliveryTaskStatus::pendingReview);
        // A task under review without a link is what start-up sets aside. Each one adds an audit
        // event, so the log size checked below proves that all of them went through the migration.
        task.originalURL.reset();
        tasks.append(task);
    }
    // Written before the store exists. The store is created without tasks and has to load them
    // from this file while it prepares.
    awaitTask(JSONDeliveryTaskStore(folders.taskFile()).save(tasks));
    const auto store = folders.makeStore();
    int changes = 0;
    // Connected before the preparation starts, so the count covers every change signal that
    // start-up sends.
    QObject::connect(store.get(), &DeliveryStore::changed, [&changes] { ++changes; });
    awaitTask(store->prepareLocalServicesIfNeeded());
    EXPECT_EQ(auditLog(folders).size(), migratingTasks);
    EXPECT_EQ(store->tasks().size(), migratingTasks);
    return changes;
}

TEST(TaskPersistenceTest, StartUpPublishesOncePerStepHoweverManyTasksItMigrates)
{
    // Forty tasks give forty audit events but must send no more change signals than one task does.
    // Publishing inside the migration loop would make the two counts differ.
    EXPECT_EQ(changesAtStartUp(40), changesAtStartUp(1));
}

TEST(TaskPersistenceTest, AuditFailureIsPublishedAndTheNextAppendRestoresTheConnection)
{
    StoreFolders folders;
    writeTestFile(folders.dataFolder(), "not a folder");
    const auto store = folders.makeStore();
    // The path stays empty until an append has succeeded, and is still empty after the failed one
    // below.
    EXPECT_TRUE(store->auditFilePath().isEmpty());

    EXPECT_FALSE(awaitTask(store->appendAudit(
        DeliveryStore::makeAuditEvent(AuditEventKind::caseRootIndexed, AuditOutcome::succeeded))));
    EXPECT_EQ(store->auditConnectionState().kind, ServiceConnectionState::Kind::failed);
    EXPECT_TRUE(store->auditConnectionState().detail.startsWith(QStringLiteral("审计日志写入失败：")));
    EXPECT_TRUE(store->auditFilePath().isEmpty());

    // Removing the blocking file is all the repair needed: the next append creates the folder and
    // the log by itself.
    ASSERT_TRUE(QFile::remove(folders.dataFolder()));
    const AuditEvent event = DeliveryStore::makeAuditEvent(AuditEventKind::caseRootIndexed, AuditOutcome::succeeded);
    EXPECT_TRUE(awaitTask(store->appendAudit(event)));
    EXPECT_EQ(store->auditConnectionState(), ServiceConnectionState::available(QStringLiteral("最小字段日志已就绪")));
    EXPECT_EQ(store->auditFilePath(), folders.auditFile());
    const QList<AuditEvent> log = auditLog(folders);
    // Only the second event is in the log, so the one that failed was neither kept back nor
    // written later.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().id, event.id);
}

struct ConnectionRow {
    const char *name;
    std::function<void(const StoreFolders &)> prepare;
    ServiceConnectionState::Kind expectedKind;
    // Expected value of the setting after the check. It also decides which audit outcome the test
    // expects.
    bool accessEnabled;
};

const ConnectionRow connectionRows[] = {
    {"readableDatabase",
     [](const StoreFolders &folders) {
         // The fixture object is destroyed when this function returns, so the check works on the
         // file it leaves behind.
         MessagesDatabaseFixture database(folders.messagesDatabase());
         database.addHandle(1, QStringLiteral("12368"));
     },
     ServiceConnectionState::Kind::available, true},
    {"missingDatabase", [](const StoreFolders &) {}, ServiceConnectionState::Kind::failed, false},
    {"withoutHandleTable",
     [](const StoreFolders &folders) {
         // The file is a database that can be opened but lacks the handle table, which tells a
         // wrong schema apart from a missing file.
         MessagesDatabaseFixture database(folders.messagesDatabase(), MessagesDatabaseFixture::Journal::rollback,
                                          MessagesDatabaseFixture::Tables::messageOnly);
     },
     ServiceConnectionState::Kind::failed, false},
};

class MessagesConnectionTest : public testing::TestWithParam<ConnectionRow> {};

TEST_P(MessagesConnectionTest, PublishesTheOutcomeAndAuditsItWithoutImporting)
{
    StoreFolders folders;
    GetParam().prepare(folders);
    const auto store = folders.makeStore();
    bool sawChecking = false;
    QObject::connect(store.get(), &DeliveryStore::changed, [&] {
        // Checking is a passing state, already replaced when the awaited call returns. It can be
        // seen only from inside the signal, and |= keeps a sighting when later signals report
        // something else.
        sawChecking |= store->messagesConnectionState().kind == ServiceConnectionState::Kind::checking;
    });

    awaitTask(store->checkMessagesConnection());
    EXPECT_TRUE(sawChecking);
    EXPECT_EQ(store->messagesConnectionState().kind, GetParam().expectedKind);
    if (GetParam().expectedKind == ServiceConnectionState::Kind::available) {
        EXPECT_EQ(store->messagesConnectionState().detail, QStringLiteral("只读连接正常；未导入短信"));
    }
    EXPECT_EQ(store->settings().messagesAccessEnabled, GetParam().accessEnabled);
    EXPECT_TRUE(store->tasks().isEmpty());
    // Together with the empty task list this shows that nothing was imported: a later sync still
    // starts without a read position.
    EXPECT_FALSE(store->messagesCursor());
    EXPECT_EQ(store->syncState(), DeliverySyncState::idle());

    const QList<AuditEvent> log = auditLog(folders);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().kind, AuditEventKind::messagesConnectionChecked);
    EXPECT_EQ(log.first().outcome, GetParam().accessEnabled ? AuditOutcome::succeeded : AuditOutcome::failed);
    // The event describes the connection alone, so no task, message row, case number or count may
    // be attached to it.
    EXPECT_FALSE(log.first().taskID || log.first().messageRowID || log.first().caseNumber || log.first().matchCount);
}

INSTANTIATE_TEST_SUITE_P(Rows, MessagesConnectionTest, testing::ValuesIn(connectionRows),
                         [](const testing::TestParamInfo<ConnectionRow> &info) { return info.param.name; });

// Two operations change the same task while one of them waits for its save: both changes survive, in
// memory and in the file.
TEST(CommitPathTest, ChangesMadeDuringAnAwaitedSaveAreNotLost)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::pendingReview);
    DeliveryTask other = makeTask(2);
    DeliveryStoreServices services = folders.services();
    // The first write waits until let go, however fast the disk is.
    const auto held = std::make_shared<HeldLocalStores>(services.messagesCursorStore, services.taskStore,
                                                        HeldLocalStores::Step::taskFileWrite);
    // One object stands in for both stores. It was built from the original two above, so it has to
    // be created before these assignments replace them.
    services.messagesCursorStore = held;
    services.taskStore = held;
    const auto store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{task, other}, AppSafetySettings{},
                                                       std::move(services), true);
    // Armed after the store is built and before anything is saved, so the write that gets held is
    // the one made by the first operation.
    held->arm();

    // Starts with a value because an empty optional means success. If the coroutine never reached
    // its end, the check after the waits would still find this text.
    std::optional<QString> saveError = QStringLiteral("not finished");
    // The coroutine reaches its captures through the lambda object, so the lambda needs a name and
    // must live until `running` has finished.
    auto first = [&]() -> QCoro::Task<> {
        saveError = co_await DeliveryStoreTestAccess::commitTasksAfterSave(*store, [&](QList<DeliveryTask> &tasks) {
            for (DeliveryTask &current : tasks) {
                if (current.id == task.id)
                    current.reviewReason = QStringLiteral("第一项操作");
            }
        });
    };
    QCoro::Task<> running = first();
    ASSERT_FALSE(running.isReady()); // suspended in the task store's save

    // Meanwhile a second operation changes the same task and another one, and saves.
    QCoro::Task<bool> second = DeliveryStoreTestAccess::updateTask(*store, task.id, [](DeliveryTask &current) {
        current.manualReviewLocked = true;
    });
    QCoro::Task<bool> third = DeliveryStoreTestAccess::updateTask(*store, other.id, [](DeliveryTask &current) {
        current.auditNote = QStringLiteral("第三项操作");
    });
    // Both later operations were started while the first write was still waiting, which is the
    // overlap the test depends on.
    EXPECT_TRUE(held->isHolding());
    // Has to precede the waits below, since none of the saves may get past the held write until
    // then.
    held->release();
    QCoro::waitFor(running);
    EXPECT_TRUE(QCoro::waitFor(second));
    EXPECT_TRUE(QCoro::waitFor(third));
    EXPECT_FALSE(saveError.has_value());

    const auto check = [&](const QList<DeliveryTask> &tasks) {
        ASSERT_EQ(tasks.size(), 2);
        // The store was built with `task` first, yet lists it second, after the one from
        // makeTask(2).
        const DeliveryTask &changed = tasks.at(1);
        EXPECT_EQ(changed.id, task.id);
        EXPECT_EQ(changed.reviewReason, QStringLiteral("第一项操作"));
        EXPECT_TRUE(changed.manualReviewLocked);
        EXPECT_EQ(tasks.at(0).auditNote, QStringLiteral("第三项操作"));
    };
    check(store->tasks());
    // The same check on the decoded file: the last write must contain all three changes, not the
    // snapshot taken by the first operation.
    check(DeliveryTask::decodeList(readTestFile(folders.taskFile())));
}

TEST(CommitPathTest, ChangeOfAVanishedTaskIsDropped)
{
    StoreFolders folders;
    const auto store = folders.makeStore({makeTask(1)});
    // A random id matches no task, so the update returns false and saves nothing. The task file is
    // not even created for the task that does exist.
    EXPECT_FALSE(awaitTask(DeliveryStoreTestAccess::updateTask(*store, QUuid::createUuid(), [](DeliveryTask &) {})));
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
}

} // namespace
