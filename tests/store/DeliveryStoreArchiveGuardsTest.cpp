/*
 * Checks when archiveTask refuses to start and what happens when calls overlap. Each table row
 * takes a downloaded task that could be archived and changes the task, its folder or the store
 * until one guard stops it. A busy or reindexing store leaves the task as it was, while a bad
 * task, a missing authorization or a lost match also writes a note and category into it. Separate
 * tests cover an unknown ID, a repeated call during a running archive, and the times when an audit
 * backfill must wait.
 */
#include "ArchiveStoreFixture.h"
#include "HeldConcurrentPool.h"
#include "common/AwaitTask.h"

#include "platform/bookmark/Bookmark.h"

#include <QDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Shared by the rows for a download, a processing run, a sync, a cleanup and a summons scan.
// Reindexing and another running archive have their own texts.
const char *const busy = "正在处理或下载其他送达任务；完成后可重新归档。";

struct GuardRow {
    const char *name = "";
    // Runs before the task is handed to the store; a later change to the local object would not
    // reach it.
    std::function<void(ArchiveStoreFixture &, DeliveryTask &)> prepareTask {};
    // Runs last before the call, after any authorization, so the forced state is the one
    // archiveTask meets.
    std::function<void(DeliveryStore &)> prepareStore {};
    // Rows aimed at a different guard normally set this, so that a missing root is not what stops
    // them. The stale bookmark row leaves it false because its task uses a folder of its own.
    bool authorizeCaseRoot = false;
    const char *detail = "";
    bool retryable = false;
    // Empty means the guard must leave the existing note alone. In the table it is set exactly
    // where category is set, since one failure record writes both.
    std::optional<const char *> note {}; // written into the task by a failure record
    std::optional<CaseArchiveFailureCategory> category {};
};

void PrintTo(const GuardRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// The test calls both functions without checking them, and calling an empty std::function would
// throw, so rows with nothing to prepare pass these.
const auto keepTask = [](ArchiveStoreFixture &, DeliveryTask &) {};
const auto keepStore = [](DeliveryStore &) {};

// The store rows force flags and start no real work. The processing row depends on the call being
// manual, that is, on false as the second argument; with true, a test further down lets the
// archive run under the same flag.
const GuardRow guardRows[] = {
    {"downloadRunning", keepTask,
     [](DeliveryStore &s) { DeliveryStoreTestAccess::setActiveDownloadTaskID(s, QUuid::createUuid()); }, true, busy,
     true},
    {"processingRunRefusesManualCall", keepTask,
     [](DeliveryStore &s) { DeliveryStoreTestAccess::setProcessing(s, true); }, true, busy, true},
    {"syncing", keepTask,
     [](DeliveryStore &s) { DeliveryStoreTestAccess::setSyncState(s, DeliverySyncState::syncing()); }, true, busy, true},
    {"localDataBeingCleaned", keepTask, [](DeliveryStore &s) { DeliveryStoreTestAccess::setManagingLocalData(s, true); },
     true, busy, true},
    {"archivedSummonsScan", keepTask,
     [](DeliveryStore &s) { DeliveryStoreTestAccess::setScanningArchivedSummons(s, true); }, true, busy, true},
    {"reindexing", keepTask,
     [](DeliveryStore &s) {
         DeliveryStoreTestAccess::setCaseDirectoryState(s, ServiceConnectionState::checking());
     },
     true, "案件目录正在重新建立索引；完成后可重新归档。", true},
    {"otherTaskArchiving", keepTask,
     [](DeliveryStore &s) { DeliveryStoreTestAccess::setActiveArchiveTaskID(s, QUuid::createUuid()); }, true,
     "正在归档另一项法院送达，本任务尚未开始。可稍后重试。", true},
    {"documentWithoutDigest", [](ArchiveStoreFixture &, DeliveryTask &t) { t.documents.first().sha256.reset(); },
     keepStore, true, "该任务没有完整、已校验的暂存 PDF，不能归档。", false,
     "已下载任务缺少完整暂存路径或 SHA-256；自动归档已停止。", CaseArchiveFailureCategory::sourceSafety},
    {"lockedForManualReview", [](ArchiveStoreFixture &, DeliveryTask &t) { t.manualReviewLocked = true; }, keepStore,
     true, "该任务没有完整、已校验的暂存 PDF，不能归档。", false,
     "已下载任务缺少完整暂存路径或 SHA-256；自动归档已停止。", CaseArchiveFailureCategory::sourceSafety},
    {"caseRootNotAuthorised", keepTask, keepStore, false, "案件根目录尚未授权，请先选择并授权后再归档。", true,
     "案件根目录尚未授权；暂存文书未移动。", CaseArchiveFailureCategory::transient},
    {"noUniqueMatch",
     [](ArchiveStoreFixture &f, DeliveryTask &) { EXPECT_TRUE(QDir(f.caseFolder(1)).removeRecursively()); },
     keepStore, true, "当前案件索引未形成与任务一致的唯一匹配，已停止归档。", true,
     "当前案件索引未形成唯一匹配；暂存文书未移动。", CaseArchiveFailureCategory::transient},
    {"ownFolderBookmarkStale",
     [](ArchiveStoreFixture &f, DeliveryTask &t) {
         // Lies outside the case root, so the task's match rests on this folder and its bookmark
         // instead of the index.
         const QString own = f.folders.root() + QStringLiteral("/本案");
         EXPECT_TRUE(QDir().mkpath(own));
         t.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         t.matchedCasePath = own;
         // Must be created while the first folder still stands. Taken after the swap it would
         // describe the new folder, and nothing would be stale.
         t.archiveDirectoryBookmarkData = Bookmark::create(own);
         // Another folder now stands at the recorded path.
         EXPECT_TRUE(QDir().rename(own, own + QStringLiteral("-旧")));
         EXPECT_TRUE(QDir().mkpath(own));
     },
     keepStore, false, "本案独立归档目录授权已失效，请重新选择本案目录后再归档。", true,
     "本案独立归档目录授权已失效；暂存文书未移动。", CaseArchiveFailureCategory::transient},
};

class ArchiveWorkflowGuardTest : public testing::TestWithParam<GuardRow>
{
protected:
    ArchiveStoreFixture fixture;
};

TEST_P(ArchiveWorkflowGuardTest, RefusesBeforeTouchingAnyFile)
{
    const GuardRow &row = GetParam();
    const QString folder = fixture.makeCaseFolder(1);
    DeliveryTask downloaded = fixture.downloadedTask(1, {QStringLiteral("判决书.pdf")});
    // Comes before authorization, so a case folder removed here is already missing when the root
    // is indexed and no match can form.
    row.prepareTask(fixture, downloaded);
    auto store = fixture.makeStore({downloaded});
    if (row.authorizeCaseRoot)
        fixture.authorizeCaseRoot(*store);
    row.prepareStore(*store);
    const QString noteBefore = store->task(downloaded.id)->auditNote;
    // Usually empty, but the row with another running archive puts a foreign ID here, which a
    // refused call must not clear.
    const std::optional<QUuid> marker = store->activeArchiveTaskID();
    // Counted after the setup, so events written by authorization do not disturb the comparison.
    const qsizetype eventCount = fixture.auditEvents().size();

    awaitTask(store->archiveTask(downloaded.id, false));

    EXPECT_EQ(store->archiveState(downloaded.id), CaseArchiveState::failed(QString::fromUtf8(row.detail), row.retryable));
    const DeliveryTask task = *store->task(downloaded.id);
    EXPECT_EQ(task.status, DeliveryTaskStatus::downloaded);
    EXPECT_EQ(task.auditNote, row.note ? QString::fromUtf8(*row.note) : noteBefore);
    EXPECT_EQ(task.archiveFailureCategory, row.category);
    EXPECT_EQ(store->activeArchiveTaskID(), marker);
    EXPECT_EQ(fixture.auditEvents().size(), eventCount);
    // The row without a unique match has deleted this folder, so there is nothing to list.
    if (QDir(folder).exists()) {
        EXPECT_TRUE(folderContents(folder).isEmpty());
    }
    // Holds for both kinds of refusal: an untouched task still equals its saved form, and a
    // recorded failure must have been saved.
    EXPECT_EQ(fixture.savedTasks(), store->tasks());
}

INSTANTIATE_TEST_SUITE_P(Guards, ArchiveWorkflowGuardTest, testing::ValuesIn(guardRows),
                         [](const testing::TestParamInfo<GuardRow> &info) { return info.param.name; });

TEST(ArchiveCallTest, UnknownTaskIsRefusedWithoutRetry)
{
    ArchiveStoreFixture fixture;
    auto store = fixture.makeStore({});
    const QUuid missing = QUuid::createUuid();
    awaitTask(store->archiveTask(missing, true));
    // The refusal is stored under the ID although no task exists, and a retry is not offered
    // because it could not find one either.
    EXPECT_EQ(store->archiveState(missing), CaseArchiveState::failed(QStringLiteral("未找到对应的送达任务。"), false));
    EXPECT_TRUE(store->tasks().isEmpty());
}

TEST(ArchiveCallTest, ASecondCallWhileRunningChangesNothingAndAnAutomaticCallRunsDuringProcessing)
{
    ArchiveStoreFixture fixture;
    const QString folder = fixture.makeCaseFolder(1);
    const DeliveryTask downloaded = fixture.downloadedTask(1, {QStringLiteral("判决书.pdf")});
    auto store = fixture.makeStore({downloaded});
    fixture.authorizeCaseRoot(*store);
    DeliveryStoreTestAccess::setProcessing(*store, true);

    // The first call waits for the concurrent pool until let go, so it surely still runs meanwhile.
    HeldConcurrentPool pool;
    // A QCoro task starts at once and runs to its first suspension, so the marker and the working
    // state can be checked right after this line.
    QCoro::Task<> running = store->archiveTask(downloaded.id, true);
    ASSERT_EQ(store->activeArchiveTaskID(), downloaded.id);
    ASSERT_EQ(store->archiveState(downloaded.id).kind, CaseArchiveState::Kind::working);
    // Has to finish while the pool is still held. A call that queued behind the first would never
    // return here.
    awaitTask(store->archiveTask(downloaded.id, true));
    // Unlike a call that meets another task's archive, a repeat for the same task must not replace
    // the working state with a failure.
    EXPECT_EQ(store->archiveState(downloaded.id).kind, CaseArchiveState::Kind::working);
    // While one archive runs, nothing that rewrites tasks may start.
    EXPECT_FALSE(store->canManageLocalData());

    // Released before the wait below, which otherwise could not end.
    pool.release();
    awaitTask(std::move(running));
    EXPECT_EQ(store->archiveState(downloaded.id).kind, CaseArchiveState::Kind::succeeded);
    EXPECT_TRUE(store->isTaskCompleted(downloaded.id));
    EXPECT_FALSE(store->activeArchiveTaskID());
}

TEST(ArchiveCallTest, AuditRetryWaitsWhileLocalDataIsCleanedOrSummonsesAreScanned)
{
    ArchiveStoreFixture fixture;
    DeliveryTask completed = makeTask(1, DeliveryTaskStatus::completed);
    // The retry is offered for a completed task whose flag is explicitly false and which still
    // holds events to write.
    completed.archiveAuditComplete = false;
    completed.pendingArchiveAuditEvents =
        QList<AuditEvent>{DeliveryStore::makeTaskAuditEvent(AuditEventKind::archivePlanned, AuditOutcome::succeeded,
                                                            completed)};
    auto store = fixture.makeStore({completed});
    ASSERT_TRUE(store->canRetryArchiveAudit(completed));

    DeliveryStoreTestAccess::setManagingLocalData(*store, true);
    EXPECT_FALSE(store->canRetryArchiveAudit(completed));
    // The call itself has to refuse as well, since a caller may not have asked
    // canRetryArchiveAudit first.
    awaitTask(store->retryArchiveAudit(completed.id));
    EXPECT_EQ(store->task(completed.id)->archiveAuditComplete, false);
    // This refusal is silent: the state stays idle, whereas archiveTask reports a failure when it
    // is refused.
    EXPECT_EQ(store->archiveState(completed.id).kind, CaseArchiveState::Kind::idle);
    // Cleared before the next flag is set, so that each one is shown to block the retry alone.
    DeliveryStoreTestAccess::setManagingLocalData(*store, false);

    DeliveryStoreTestAccess::setScanningArchivedSummons(*store, true);
    EXPECT_FALSE(store->canRetryArchiveAudit(completed));
    // With both flags off again, the last check can fail to offer the retry just because of the
    // unset audit flag.
    DeliveryStoreTestAccess::setScanningArchivedSummons(*store, false);

    // A legacy task without the flag is never offered the retry.
    completed.archiveAuditComplete.reset();
    EXPECT_FALSE(store->canRetryArchiveAudit(completed));
}

} // namespace
