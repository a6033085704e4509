/*
 * Checks the user's decisions on tasks under review: ignoring one for good, resuming one that was
 * locked for manual handling, and matching one to a case folder again. The tests await the store's
 * action, then compare the returned task with the published one, the selection, the audit log and
 * often a second store opened on the same folders. Tables of rows cover the statuses, the busy
 * flags and the tasks that must be refused. The matching tests use real directories, because the
 * action reads the case root afresh before it decides.
 */
#include "ReviewActionSupport.h"

#include "model/ReviewTaskActionError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

namespace {

using ::PrintTo;

using ReviewCase = ReviewTaskActionError::Case;

// One status that can be ignored, with the reason and note it must produce. The texts are plain
// UTF-8 literals and become QStrings in the test.
struct IgnoreRow {
    const char *name;
    DeliveryTaskStatus status;
    const char *reviewReason;
    const char *auditNote;
};

// The wording depends on the status the task had before, which the action then overwrites with
// ignored. So it has to be chosen from the old status.
const IgnoreRow ignoreRows[] = {
    {"exception", DeliveryTaskStatus::pendingReview, "用户确认该异常事项无需继续处理",
     "用户人工复核后将该异常事项移入最终忽略；未删除短信或本地记录，未执行下载或归档。"},
    {"waitingForArchive", DeliveryTaskStatus::downloaded, "用户确认文书已通过其他方式归档或无需继续处理",
     "用户已将待归档事项移入忽略目录；暂存文书、短信和本地记录均保留；本应用未再次归档，也未改变案件审理或执行状态。"},
    {"preliminarilyIgnored", DeliveryTaskStatus::ignored, "用户人工复核后确认无需继续处理",
     "用户已查看完整短信正文并确认最终忽略；未删除短信或本地任务记录，未生成 PDF、未归档。"},
};

class FinalIgnoreTest : public testing::TestWithParam<IgnoreRow> {};

// Starts from a task with every field set that ignoring must clear or keep, so that both kinds of
// mistake show.
TEST_P(FinalIgnoreTest, MovesTheTaskToTheFinallyIgnoredAndForgetsItsShownBody)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1, GetParam().status);
    task.manualReviewLocked = true;
    task.sourceMessageBody = QStringLiteral("【北京市朝阳区人民法院】原文");
    task.messageBody = QStringLiteral("【北京市朝阳区人民法院】开庭通知书：请按时到庭。");
    task.messageDocumentTitle = QStringLiteral("开庭通知书");
    task.archiveFailureRetryable = true;
    task.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety;
    task.documents = {DeliveryDocument{.id = QUuid::createUuid(), .name = QStringLiteral("判决书.pdf")}};
    // A second task holds the selection, so the test can tell that ignoring the first does not
    // move it.
    DeliveryTask other = makeTask(2);
    const auto store = folders.makeStore({task, other});
    // Loads the body so that there is a state to forget; without it the later check would pass for
    // nothing.
    awaitTask(store->loadMessageBody(task.id, true));
    ASSERT_TRUE(store->messageBodyStates().contains(task.id));
    // Anything but idle, so that the idle state found afterwards must come from a reset.
    DeliveryStoreTestAccess::setArchiveState(*store, task.id,
                                             CaseArchiveState::failed(QStringLiteral("归档失败"), true));

    // Whole seconds, because the stored time has no milliseconds. An action at 10.9 s is stored as
    // 10.0 s, which would look earlier than a start measured as 10.9 s, while 10 >= 10 holds.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const DeliveryTask ignored = awaitTask(store->finalIgnore(task.id));
    EXPECT_EQ(ignored.status, DeliveryTaskStatus::ignored);
    EXPECT_TRUE(ignored.isFinallyIgnored());
    ASSERT_TRUE(ignored.finalIgnoredAt);
    EXPECT_EQ(ignored.finalIgnoredAt->time().msec(), 0);
    EXPECT_GE(ignored.finalIgnoredAt->toSecsSinceEpoch(), before);
    // The shown body goes but the source text and the documents stay, as the notes promise that
    // nothing is deleted.
    EXPECT_FALSE(ignored.messageBody);
    EXPECT_EQ(ignored.sourceMessageBody, task.sourceMessageBody);
    EXPECT_EQ(ignored.documents, task.documents);
    EXPECT_FALSE(ignored.manualReviewLocked);
    // Both must be cleared, or an ignored task would still look like a failed archive that can be
    // tried again.
    EXPECT_FALSE(ignored.archiveFailureRetryable || ignored.archiveFailureCategory);
    EXPECT_EQ(ignored.reviewReason, QString::fromUtf8(GetParam().reviewReason));
    EXPECT_EQ(ignored.auditNote, QString::fromUtf8(GetParam().auditNote));
    // The returned task and the published one must agree in full, not just in status.
    EXPECT_EQ(*store->task(task.id), ignored);
    EXPECT_EQ(store->selectedTaskID(), other.id); // the selection stays
    EXPECT_EQ(store->archiveState(task.id).kind, CaseArchiveState::Kind::idle);
    EXPECT_FALSE(store->messageBodyStates().contains(task.id));
    EXPECT_EQ(store->finallyIgnoredTasks().size(), 1);

    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().kind, AuditEventKind::deliveryFinallyIgnored);
    EXPECT_EQ(log.first().outcome, AuditOutcome::stopped);
    EXPECT_EQ(log.first().taskID, task.id);
    EXPECT_EQ(log.first().messageRowID, task.messageID);
    EXPECT_EQ(log.first().caseNumber, task.caseNumber);
    // Ignoring is no match decision, so the event leaves the match and document fields empty.
    EXPECT_FALSE(log.first().matchCount || log.first().matchBasis || log.first().documentName);

    // The second store works from the saved file alone, so equality covers each compared field,
    // the time of ignoring included.
    const auto restarted = restartedStore(folders);
    EXPECT_EQ(taskIn(restarted->tasks(), task.id), ignored);
    // Once finally ignored, nothing of this kind takes it again.
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(restarted->finalIgnore(task.id)), ReviewCase::taskNotAvailable);
}

// Names each case after its row, which keeps a failing status easy to find.
INSTANTIATE_TEST_SUITE_P(Rows, FinalIgnoreTest, testing::ValuesIn(ignoreRows),
                         [](const testing::TestParamInfo<IgnoreRow> &info) { return info.param.name; });

// A task that may not be ignored: its status, plus a change for what the status alone cannot
// express.
struct UnavailableRow {
    const char *name;
    DeliveryTaskStatus status;
    std::function<void(DeliveryTask &)> prepare;
};

// The status ignored does not by itself refuse, as preliminarilyIgnored above shows. The last two
// rows are refused because of the extra mark: a time of final ignoring, or the message the task
// was merged into.
const UnavailableRow notIgnorableRows[] = {
    {"readyToDownload", DeliveryTaskStatus::readyToDownload, [](DeliveryTask &) {}},
    {"completed", DeliveryTaskStatus::completed, [](DeliveryTask &) {}},
    {"alreadyFinallyIgnored", DeliveryTaskStatus::ignored,
     [](DeliveryTask &task) { task.finalIgnoredAt = QDateTime(QDate(2024, 5, 8), QTime(8, 0), QTimeZone::utc()); }},
    {"joinedIntoAnotherMessage", DeliveryTaskStatus::ignored, [](DeliveryTask &task) { task.mergedIntoMessageID = 5; }},
};

class NotIgnorableTest : public testing::TestWithParam<UnavailableRow> {};

// A refusal must change neither the task nor the audit log.
TEST_P(NotIgnorableTest, IsRefusedAndUnchanged)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1, GetParam().status);
    // Applied before the store is built, since later changes to this copy would not reach it.
    GetParam().prepare(task);
    const auto store = folders.makeStore({task});
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->finalIgnore(task.id)), ReviewCase::taskNotAvailable);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, NotIgnorableTest, testing::ValuesIn(notIgnorableRows),
                         [](const testing::TestParamInfo<UnavailableRow> &info) { return info.param.name; });

// Resuming releases the lock, replaces the note and selects the task. Status, reason and matched
// folder stay as they were, so the user goes on from where the task was left.
TEST(ResumeTest, UnlocksTheTaskSelectsItAndAuditsItsMatch)
{
    StoreFolders folders;
    DeliveryTask locked = makeTask(1, DeliveryTaskStatus::pendingReview);
    locked.manualReviewLocked = true;
    locked.reviewReason = QStringLiteral("需人工核对");
    locked.matchedCasePath = QStringLiteral("/cases/甲");
    locked.matchBasis = CaseMatchBasis::caseNumber;
    DeliveryTask newer = makeTask(2);
    const auto store = folders.makeStore({locked, newer});
    // Confirms that the other task is selected at first, so the later selection is the work of the
    // resume.
    ASSERT_EQ(store->selectedTaskID(), newer.id);

    const DeliveryTask resumed = awaitTask(store->resumeFromManualReview(locked.id));
    EXPECT_FALSE(resumed.manualReviewLocked);
    EXPECT_EQ(resumed.status, DeliveryTaskStatus::pendingReview);
    EXPECT_EQ(resumed.reviewReason, locked.reviewReason);
    EXPECT_EQ(resumed.matchedCasePath, locked.matchedCasePath);
    EXPECT_EQ(resumed.auditNote, QStringLiteral("用户继续处理此前转入人工处理的事项；尚未下载或归档。"));
    EXPECT_EQ(store->selectedTaskID(), locked.id);

    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 1);
    // Audited as a match decision although nothing was matched again: the folder the task already
    // has gives the count of 1. The outcome is stopped because the task remains under review.
    EXPECT_EQ(log.first().kind, AuditEventKind::caseMatchEvaluated);
    EXPECT_EQ(log.first().outcome, AuditOutcome::stopped);
    EXPECT_EQ(log.first().matchCount, 1);
    EXPECT_EQ(log.first().matchBasis, CaseMatchBasis::caseNumber);

    // The temporary store lives until the end of this full expression, so the reference from
    // taskIn is still valid when the flag is read.
    EXPECT_FALSE(taskIn(restartedStore(folders)->tasks(), locked.id).manualReviewLocked);

    // Not locked any more: a second resume has nothing to release.
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->resumeFromManualReview(locked.id)),
              ReviewCase::taskNotAvailable);
    // This task was never locked, so it is refused in the same way.
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->resumeFromManualReview(newer.id)),
              ReviewCase::taskNotAvailable);
}

// Takes three actions through the same failing save. Each must throw persistenceFailed and leave
// tasks, selection and audit log alone.
TEST(ReviewPersistenceTest, FailedSaveThrowsAndPublishesNothing)
{
    StoreFolders folders;
    DeliveryTask locked = makeTask(1, DeliveryTaskStatus::pendingReview);
    locked.manualReviewLocked = true;
    const auto store = folders.makeStore({locked});
    // A directory at the path of the task file makes the save fail.
    ASSERT_TRUE(QDir().mkpath(folders.taskFile()));
    // With a file inside, the directory is not empty and cannot simply be replaced by a rename
    // either.
    writeTestFile(folders.taskFile() + QStringLiteral("/occupied"), "x");

    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->finalIgnore(locked.id)), ReviewCase::persistenceFailed);
    // Reaching the save here also shows that the failed ignore left the lock in place; an unlocked
    // task would give taskNotAvailable.
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->resumeFromManualReview(locked.id)),
              ReviewCase::persistenceFailed);
    // A locked task is refused for matching before any save, so the lock has to go first. The
    // local copy changes too, because it is compared with the store below.
    locked.manualReviewLocked = false;
    // With nothing selected, a selection published in spite of the failed save would be noticed.
    store->setSelectedTaskID(std::nullopt);
    awaitTask(DeliveryStoreTestAccess::updateTask(*store, locked.id, [](DeliveryTask &task) {
        task.manualReviewLocked = false;
    }));
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->rematchReviewTask(locked.id)), ReviewCase::persistenceFailed);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{locked});
    EXPECT_FALSE(store->selectedTaskID());
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
    EXPECT_EQ(ReviewTaskActionError(ReviewCase::persistenceFailed).message(),
              QStringLiteral("重新匹配已经完成，但未能保存到本地任务库。"));
}

// In a store that does not save, the missing task file is no failure: the decision is published
// and audited all the same.
TEST(ReviewPersistenceTest, InMemoryStorePublishesAndAuditsWithoutSaving)
{
    StoreFolders folders;
    DeliveryTask review = makeTask(1, DeliveryTaskStatus::pendingReview);
    const auto store = folders.makeStore({review}, false);
    awaitTask(store->finalIgnore(review.id));
    EXPECT_TRUE(store->task(review.id)->isFinallyIgnored());
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
    EXPECT_EQ(auditLogOf(folders).size(), 1);
}

// The asynchronous review actions against every busy flag: all refuse, except that re-matching
// goes on during an archived-summons scan.
struct ReviewBusyRow {
    const char *name;
    std::function<void(DeliveryStore &)> raise;
    // False for the archived summons scan alone; every other flag refuses all three actions.
    bool rematchRefused;
};

// The first five rows raise the same flags as busyFlagRows. The scan is an extra row here because
// it blocks ignoring and resuming, while a paste goes through during a scan.
const ReviewBusyRow reviewBusyRows[] = {
    {"archiveRunning",
     [](DeliveryStore &store) { DeliveryStoreTestAccess::setActiveArchiveTaskID(store, QUuid::createUuid()); }, true},
    {"downloadRunning",
     [](DeliveryStore &store) { DeliveryStoreTestAccess::setActiveDownloadTaskID(store, QUuid::createUuid()); },
     true},
    {"processingRun", [](DeliveryStore &store) { DeliveryStoreTestAccess::setProcessing(store, true); }, true},
    {"syncing", [](DeliveryStore &store) { DeliveryStoreTestAccess::setSyncState(store, DeliverySyncState::syncing()); },
     true},
    {"reindexing",
     [](DeliveryStore &store) {
         DeliveryStoreTestAccess::setCaseDirectoryState(store, ServiceConnectionState::checking());
     },
     true},
    {"archivedSummonsScan",
     [](DeliveryStore &store) { DeliveryStoreTestAccess::setScanningArchivedSummons(store, true); }, false},
};

class ReviewBusyTest : public testing::TestWithParam<ReviewBusyRow> {};

// Uses two tasks because the actions need different ones: resuming takes a locked task, matching
// an unlocked one. On an idle store each call would be accepted.
TEST_P(ReviewBusyTest, RefusesWithTheBusyMessage)
{
    StoreFolders folders;
    DeliveryTask locked = makeTask(1, DeliveryTaskStatus::pendingReview);
    locked.manualReviewLocked = true;
    DeliveryTask review = makeTask(2, DeliveryTaskStatus::pendingReview);
    review.originalURL.reset();
    const auto store = folders.makeStore({locked, review}, false);
    // Nothing lowers the flag again, so it stands for all three calls.
    GetParam().raise(*store);
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->finalIgnore(review.id)), ReviewCase::busy);
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->resumeFromManualReview(locked.id)), ReviewCase::busy);
    // No value means that the action ran to its end. It comes last because in the scan row it may
    // really change the task.
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->rematchReviewTask(review.id)),
              GetParam().rematchRefused ? std::optional(ReviewCase::busy) : std::nullopt);
    // Compares just the locked task, since the other may have been matched again in the scan row.
    EXPECT_EQ(store->task(locked.id), locked);
    EXPECT_EQ(ReviewTaskActionError(ReviewCase::busy).message(),
              QStringLiteral("当前正在同步、下载、归档或扫描目录，请稍后再处理。"));
}

// Gives each flag its own named test, so one that stops blocking is reported by name.
INSTANTIATE_TEST_SUITE_P(Rows, ReviewBusyTest, testing::ValuesIn(reviewBusyRows),
                         [](const testing::TestParamInfo<ReviewBusyRow> &info) { return info.param.name; });

// A real case root whose folder for the task appears only after the task was imported.
class RematchTest : public testing::Test
{
protected:
    // Indexes a root holding one unrelated folder, so both tasks begin without a match. The task
    // with a link becomes ready to download even so; the one without stays under review. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        caseRoot = folders.root() + QStringLiteral("/案件");
        ASSERT_TRUE(QDir().mkpath(caseRoot + QStringLiteral("/其他")));
        review.originalURL.reset();
        store = folders.makeStore({review, linked});
        awaitTask(store->chooseCaseRoot(caseRoot, true));
        ASSERT_EQ(store->task(review.id)->status, DeliveryTaskStatus::pendingReview);
        ASSERT_EQ(store->task(linked.id)->status, DeliveryTaskStatus::readyToDownload);
        ASSERT_FALSE(store->task(linked.id)->matchedCasePath);
    }

    // The match decisions logged for one task, in log order. Choosing the root or indexing again
    // may log decisions too, so callers look at the last entry rather than count them.
    QList<AuditEvent> eventsOf(const QUuid &taskID) const
    {
        QList<AuditEvent> events;
        for (const AuditEvent &event : auditLogOf(folders)) {
            if (event.taskID == taskID && event.kind == AuditEventKind::caseMatchEvaluated)
                events.append(event);
        }
        return events;
    }

    // Stands before store among the members, so the store is destroyed first.
    StoreFolders folders;
    QString caseRoot;
    // Its link is removed in SetUp, so even with a folder it cannot become ready to download.
    DeliveryTask review = makeTask(1, DeliveryTaskStatus::pendingReview);
    DeliveryTask linked = makeTask(2, DeliveryTaskStatus::pendingReview);
    std::unique_ptr<DeliveryStore> store;
};

// The folder is created after SetUp built the index, so it can be found only if the action indexes
// the root again.
TEST_F(RematchTest, FreshIndexFindsTheNewFolderAndTheDecisionSurvivesARestart)
{
    // The folder name starts with the task's case number, and that number is the basis of the
    // match.
    const QString folder = caseRoot + QLatin1Char('/') + *review.caseNumber + QStringLiteral(" 张三");
    ASSERT_TRUE(QDir().mkpath(folder));
    const DeliveryTask decided = awaitTask(store->rematchReviewTask(review.id));
    // Without a link the task stays under review, now with its folder.
    EXPECT_EQ(decided.status, DeliveryTaskStatus::pendingReview);
    EXPECT_EQ(decided.matchedCasePath, folder);
    EXPECT_EQ(decided.auditNote, QStringLiteral("用户触发重新匹配后形成唯一案件关联；尚未下载或归档。"));
    EXPECT_EQ(store->selectedTaskID(), review.id);
    // The caller gets the decision as it was published.
    EXPECT_EQ(*store->task(review.id), decided);

    const QList<AuditEvent> events = eventsOf(review.id);
    ASSERT_FALSE(events.isEmpty());
    // Stopped despite a match count of 1: the outcome follows whether the task can go on to
    // download, not whether a folder was found.
    EXPECT_EQ(events.last().outcome, AuditOutcome::stopped);
    EXPECT_EQ(events.last().matchCount, 1);
    EXPECT_EQ(events.last().matchBasis, CaseMatchBasis::caseNumber);

    // The saved task keeps the folder, so the decision does not depend on the index held in
    // memory.
    EXPECT_EQ(taskIn(restartedStore(folders)->tasks(), review.id).matchedCasePath, folder);
}

// This task is already ready to download after SetUp, but has no folder. Matching must still
// accept it and return it with the folder the fresh index supplies.
TEST_F(RematchTest, TaskTheReindexMadeReadyIsReturnedSelectedAndAuditedAsSuccess)
{
    const QString folder = caseRoot + QLatin1Char('/') + *linked.caseNumber + QStringLiteral(" 李四");
    ASSERT_TRUE(QDir().mkpath(folder));
    const DeliveryTask decided = awaitTask(store->rematchReviewTask(linked.id));
    EXPECT_EQ(decided.status, DeliveryTaskStatus::readyToDownload);
    EXPECT_EQ(decided.matchedCasePath, folder);
    EXPECT_EQ(store->selectedTaskID(), linked.id);
    const QList<AuditEvent> events = eventsOf(linked.id);
    ASSERT_FALSE(events.isEmpty());
    // Succeeded here and stopped in the test above, although both count one match: this task has a
    // link and is ready.
    EXPECT_EQ(events.last().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(events.last().matchCount, 1);
}

// With no folder added, the new index finds nothing for the number either, and the note must carry
// the reason that still applies.
TEST_F(RematchTest, StillUnmatchedTaskNotesItsReason)
{
    const DeliveryTask decided = awaitTask(store->rematchReviewTask(review.id));
    EXPECT_EQ(decided.status, DeliveryTaskStatus::pendingReview);
    // Fatal, because the reason is dereferenced in the next check.
    ASSERT_TRUE(decided.reviewReason);
    EXPECT_EQ(decided.auditNote, QStringLiteral("用户触发重新匹配；仍未唯一关联，法院链接可安全下载：")
                                     + *decided.reviewReason + QStringLiteral("。"));
    EXPECT_EQ(eventsOf(review.id).last().outcome, AuditOutcome::stopped);
    // Zero, not absent: the matching ran and came back empty.
    EXPECT_EQ(eventsOf(review.id).last().matchCount, 0);
}

// The lock is checked before the directory is read, so a refused request does not cost a scan or
// disturb the connection state.
TEST_F(RematchTest, LockedTaskIsRefusedBeforeAnyReindex)
{
    // Publishes the lock at once and returns nothing to await, so the test has to watch for the
    // end of the work itself.
    store->moveToManualReview(review.id, QStringLiteral("人工核对"));
    ASSERT_TRUE(store->task(review.id)->manualReviewLocked);
    // The save and audit run on after the call returns; let them finish before the store goes.
    QDeadlineTimer deadline(10000);
    // The manual review event at the end of the log is the sign that the background work got as
    // far as the audit.
    const auto recorded = [&] {
        const QList<AuditEvent> log = auditLogOf(folders);
        return !log.isEmpty() && log.last().kind == AuditEventKind::manualReviewRequired;
    };
    // The pending work needs a running event loop, so the test drives it in turns of up to 20 ms
    // and gives up after ten seconds instead of hanging.
    while (!recorded() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(recorded());
    // Taken after the wait, so the earlier action cannot account for a difference.
    const ServiceConnectionState before = store->caseDirectoryConnectionState();
    bool reindexed = false;
    // Watches each change signal, because comparing the state before and after would miss an index
    // run that started and ended in between. The |= keeps the flag set once checking was seen.
    QObject::connect(store.get(), &DeliveryStore::changed, [&] {
        reindexed |= store->caseDirectoryConnectionState().kind == ServiceConnectionState::Kind::checking;
    });
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->rematchReviewTask(review.id)), ReviewCase::manualReviewLocked);
    EXPECT_FALSE(reindexed);
    EXPECT_EQ(store->caseDirectoryConnectionState(), before);
    // An unknown ID is reported differently from a locked task, so callers can tell the two apart.
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->rematchReviewTask(QUuid::createUuid())),
              ReviewCase::taskNotAvailable);
}

// With no root chosen there is nothing to read, so the action decides from the candidates in
// memory, here none, and still returns a decision instead of refusing.
TEST(RematchWithoutRootTest, DecidesAgainstTheCurrentCandidatesWithoutIndexing)
{
    StoreFolders folders;
    DeliveryTask review = makeTask(1, DeliveryTaskStatus::pendingReview);
    review.originalURL.reset();
    const auto store = folders.makeStore({review});
    const DeliveryTask decided = awaitTask(store->rematchReviewTask(review.id));
    EXPECT_EQ(decided.status, DeliveryTaskStatus::pendingReview);
    EXPECT_FALSE(decided.matchedCasePath);
    // Still notChecked, which shows that no index run was started.
    EXPECT_EQ(store->caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::notChecked);
    EXPECT_TRUE(store->caseCandidates(decided).isEmpty());
}

} // namespace
