/*
 * Checks how DeliveryStore groups task-list writes asked for while another write is running. A
 * gated store wraps the real JSON store, so a test can hold the first write, start more changes
 * and count how many writes have begun. Two routes are driven through DeliveryStoreTestAccess: a
 * commit, whose change is published after its write, and an update, whose change is published at
 * once. The tests start coroutines, turn the event loop, open the gate and await the coroutines,
 * then compare the recorded writes, the store's list and the file.
 */
#include "common/AwaitTask.h"
#include "StoreTestSupport.h"
#include "common/TestSupport.h"

#include "model/JSONDeliveryTaskStore.h"
#include "platform/core/EventLoopWaiters.h"
#include "platform/files/FileSystemError.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The real task store behind a gate the test opens: each write is recorded when it starts, waits while
// the gate is shut, and counts as durable once the real store has written it. A write whose number is
// listed fails instead.
class GatedTaskStore final : public DeliveryTaskPersisting
{
public:
    explicit GatedTaskStore(QString path) : m_store(std::move(path)) {}

    QCoro::Task<QList<DeliveryTask>> loadTasks() override { return m_store.loadTasks(); }
    QCoro::Task<> save(QList<DeliveryTask> tasks) override
    {
        // Recorded before the first suspension, so a held write already shows in `started`. The
        // number counts from 1 and is taken before the wait, so writes that begin later cannot
        // change it.
        started.append(tasks);
        const qsizetype number = started.size();
        // A loop, because a woken write must look at the gate again. A write that begins after
        // open() finds `shut` false and does not wait.
        while (shut)
            co_await m_opened.wait();
        // Thrown after the gate but before the real store is called, so a failing write leaves the
        // file as it was and does not raise `durableCount`.
        if (failingWrites.contains(number))
            throw FileSystemError(QStringLiteral("rename"), EIO, m_store.fileURL());
        co_await m_store.save(tasks);
        ++durableCount;
    }

    void open()
    {
        // Cleared before the wake-up, since a woken write reads `shut` again and would go back to
        // waiting if it were still true.
        shut = false;
        m_opened.wakeAll();
    }

    bool shut = true;
    // Write numbers counted from 1 in the order the writes start: {2} fails the second one.
    QList<qsizetype> failingWrites;
    QList<QList<DeliveryTask>> started;
    int durableCount = 0;

private:
    JSONDeliveryTaskStore m_store;
    EventLoopWaiters m_opened;
};

// A commit the test starts and looks at while it waits.
struct Commit {
    bool ended = false;
    // Empty both before the commit ends and after a success, so a test has to read `ended` as well
    // to tell the two apart.
    std::optional<QString> failure;
};

// The store and the commit are held by reference across the suspension, so both must outlive the
// coroutine. The id and the note are copies.
QCoro::Task<> commitNote(DeliveryStore &store, QUuid taskID, QString note, Commit &commit)
{
    commit.failure = co_await DeliveryStoreTestAccess::commitTasksAfterSave(
        store, [taskID, note](QList<DeliveryTask> &tasks) {
            for (DeliveryTask &task : tasks) {
                if (task.id == taskID)
                    task.auditNote = note;
            }
        });
    commit.ended = true;
}

// An unknown id gives a null string, which compares equal to an empty note, so callers should pass
// the id of a listed task.
QString noteOf(const QList<DeliveryTask> &tasks, const QUuid &taskID)
{
    for (const DeliveryTask &task : tasks) {
        if (task.id == taskID)
            return task.auditNote;
    }
    return {};
}

// One pass may only queue the next step of a coroutine, so several are made. The number is fixed
// because a write held at the gate would never finish, and waiting for it would hang.
void turnEventLoop()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

class TaskSaveCoalescingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        tasks = {makeTask(1), makeTask(2), makeTask(3)};
        DeliveryStoreServices services = folders.services();
        // Replaced before the services are moved into the store. The fixture keeps its own share
        // of the gate, so a test can still open it and read its records.
        services.taskStore = gate;
        store = std::make_unique<DeliveryStore>(tasks, AppSafetySettings{}, std::move(services), true);
    }

    void TearDown() override
    {
        // Opened first, because a failed ASSERT can leave the test body while a write is still
        // held, and waiting for the store to drain would then never end.
        gate->open();
        awaitTask(store->drained());
    }

    QList<DeliveryTask> fileTasks() const { return DeliveryTask::decodeList(readTestFile(folders.taskFile())); }

    // Declared before the gate, whose initialiser asks it for the task file's path. The store
    // comes last and so is destroyed first.
    StoreFolders folders;
    std::shared_ptr<GatedTaskStore> gate = std::make_shared<GatedTaskStore>(folders.taskFile());
    QList<DeliveryTask> tasks;
    std::unique_ptr<DeliveryStore> store;
};

TEST_F(TaskSaveCoalescingTest, ChangesAskedForDuringAWriteShareTheNextWriteAndEachEndsOnlyOnceItIsDurable)
{
    Commit first;
    Commit second;
    Commit third;
    // A QCoro task starts running at the call, so the commit is already under way here; the
    // returned task is kept to be awaited after the gate opens.
    QCoro::Task<> firstCommit = commitNote(*store, tasks.at(0).id, QStringLiteral("一"), first);
    turnEventLoop();
    ASSERT_EQ(gate->started.size(), 1);
    // Two more changes arrive while the first write runs: they wait for the next one.
    QCoro::Task<> secondCommit = commitNote(*store, tasks.at(1).id, QStringLiteral("二"), second);
    QCoro::Task<> thirdCommit = commitNote(*store, tasks.at(2).id, QStringLiteral("三"), third);
    turnEventLoop();
    EXPECT_EQ(gate->started.size(), 1);
    EXPECT_FALSE(first.ended);
    EXPECT_FALSE(second.ended);
    EXPECT_EQ(noteOf(store->tasks(), tasks.at(0).id), tasks.at(0).auditNote); // nothing published unwritten

    gate->open();
    awaitTask(std::move(firstCommit));
    awaitTask(std::move(secondCommit));
    awaitTask(std::move(thirdCommit));

    // Three changes make two writes: the first carries 一 alone, the second carries 二 and 三 on top
    // of it. An ASSERT, because entry 1 is read below.
    ASSERT_EQ(gate->started.size(), 2);
    EXPECT_EQ(gate->durableCount, 2);
    EXPECT_EQ(noteOf(gate->started.at(0), tasks.at(0).id), QStringLiteral("一"));
    EXPECT_EQ(noteOf(gate->started.at(1), tasks.at(1).id), QStringLiteral("二"));
    EXPECT_EQ(noteOf(gate->started.at(1), tasks.at(2).id), QStringLiteral("三"));
    EXPECT_EQ(noteOf(gate->started.at(1), tasks.at(0).id), QStringLiteral("一")); // the first change is kept
    for (const Commit *commit : {&first, &second, &third}) {
        EXPECT_TRUE(commit->ended);
        EXPECT_EQ(commit->failure, std::nullopt);
    }
    EXPECT_EQ(fileTasks(), store->tasks());
    EXPECT_EQ(store->syncState(), DeliverySyncState::idle());
}

TEST_F(TaskSaveCoalescingTest, AFailedWriteReportsItsFailureToEveryoneInItAndPublishesNoneOfTheirChanges)
{
    // Write 1 holds the first change and succeeds; write 2 holds the other two and throws.
    gate->failingWrites = {2};
    Commit first;
    Commit second;
    Commit third;
    QCoro::Task<> firstCommit = commitNote(*store, tasks.at(0).id, QStringLiteral("一"), first);
    turnEventLoop();
    QCoro::Task<> secondCommit = commitNote(*store, tasks.at(1).id, QStringLiteral("二"), second);
    QCoro::Task<> thirdCommit = commitNote(*store, tasks.at(2).id, QStringLiteral("三"), third);
    gate->open();
    awaitTask(std::move(firstCommit));
    awaitTask(std::move(secondCommit));
    awaitTask(std::move(thirdCommit));

    ASSERT_EQ(gate->started.size(), 2);
    EXPECT_EQ(first.failure, std::nullopt);
    // Built from the same operation and error code as the gate throws, so both commits must
    // receive the full message and not just some failure.
    const QString expected = FileSystemError(QStringLiteral("rename"), EIO, folders.taskFile()).message();
    EXPECT_EQ(second.failure, expected);
    EXPECT_EQ(third.failure, expected);
    EXPECT_EQ(noteOf(store->tasks(), tasks.at(0).id), QStringLiteral("一"));
    // The fixture's own list still has the notes from before the commits, so it serves as the
    // unchanged value.
    EXPECT_EQ(noteOf(store->tasks(), tasks.at(1).id), tasks.at(1).auditNote);
    EXPECT_EQ(noteOf(store->tasks(), tasks.at(2).id), tasks.at(2).auditNote);
    EXPECT_EQ(fileTasks(), store->tasks()); // the file keeps the last durable list
}

// Unlike commitNote, this hands back no failure; the flag only tells that the save has been waited
// for.
QCoro::Task<> updateNote(DeliveryStore &store, QUuid taskID, QString note, bool &ended)
{
    co_await DeliveryStoreTestAccess::updateTask(store, taskID, [note](DeliveryTask &task) { task.auditNote = note; });
    ended = true;
}

TEST_F(TaskSaveCoalescingTest, PublishedChangesSavedDuringAWriteShareTheNextWriteAndWaitForIt)
{
    bool firstEnded = false;
    bool secondEnded = false;
    bool thirdEnded = false;
    QCoro::Task<> first = updateNote(*store, tasks.at(0).id, QStringLiteral("一"), firstEnded);
    turnEventLoop();
    QCoro::Task<> second = updateNote(*store, tasks.at(1).id, QStringLiteral("二"), secondEnded);
    QCoro::Task<> third = updateNote(*store, tasks.at(2).id, QStringLiteral("三"), thirdEnded);
    turnEventLoop();
    // Published at once, as a workflow's change is, but none of the saves has ended.
    EXPECT_EQ(noteOf(store->tasks(), tasks.at(2).id), QStringLiteral("三"));
    EXPECT_EQ(gate->started.size(), 1);
    EXPECT_FALSE(firstEnded || secondEnded || thirdEnded);

    gate->open();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    ASSERT_EQ(gate->started.size(), 2);
    // The second write took the list with the three notes in it, so nothing is left over for a
    // third.
    EXPECT_EQ(gate->started.at(1), store->tasks());
    EXPECT_EQ(fileTasks(), store->tasks());
}

} // namespace
