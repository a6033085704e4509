/*
 * These tests check when a DeliveryStore lets a task be downloaded, archived or cleared away, how
 * it derives its lists and selection, and what its local data actions leave on disk. The guard
 * tables start from a store that would say yes, change one condition through
 * DeliveryStoreTestAccess or on a copy of the task, and ask again. The shared fixture injects the
 * case index after building the store, because a match by case number is judged against that
 * index. Path containment and cleaning work on real folders instead.
 */
#include "common/AwaitTask.h"
#include "StoreTestSupport.h"
#include "common/TestSupport.h"

#include "model/InMemoryCaseDirectoryBindingStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The guard tests use this root only as text in task paths and index entries; they create no
// folder there.
const QString caseRoot = QStringLiteral("/cases");

// The number and the folder name are separate arguments so that two folders can claim the same
// number. Each call draws a new id, which keeps such candidates distinct.
CaseCandidate candidateFor(const QString &caseNumber, const QString &folder)
{
    return CaseCandidate{.id = QUuid::createUuid(),
                         .folderName = folder,
                         .path = caseRoot + QLatin1Char('/') + folder,
                         .caseNumbers = {caseNumber}};
}

// A downloaded task that may be archived into its uniquely matched folder.
DeliveryTask archivableTask()
{
    // The task from makeTask must carry a case number, since the next line dereferences it without
    // a check.
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::downloaded);
    // This has to spell the path as candidateFor does: for number N both give "/cases/N张三".
    task.matchedCasePath = caseRoot + QStringLiteral("/") + *task.caseNumber + QStringLiteral("张三");
    task.matchBasis = CaseMatchBasis::caseNumber;
    // The digest is a filler of 64 characters, the length of a SHA-256 in hex. It has to be
    // present, because one document without a digest makes the task unarchivable.
    task.documents = {DeliveryDocument{.id = QUuid::createUuid(),
                                       .name = QStringLiteral("判决书.pdf"),
                                       .sha256 = QString(64, QLatin1Char('a')),
                                       .localPath = QStringLiteral("/staging/判决书.pdf")}};
    return task;
}

// Gives each test a fresh store holding one task ready for download and one ready for archiving.
class GuardFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        store = folders.makeStore({readyTask, archiveTask});
        // Exactly one folder carries the archive task's number here; a second one would make the
        // match ambiguous and the guard refuse.
        DeliveryStoreTestAccess::setCaseIndex(
            *store, {candidateFor(*archiveTask.caseNumber, *archiveTask.caseNumber + QStringLiteral("张三"))},
            caseRoot);
    }

    // Declared before the store so that it is destroyed after it, and the folders outlive the
    // store that uses them.
    StoreFolders folders;
    DeliveryTask readyTask = makeTask(2);
    DeliveryTask archiveTask = archivableTask();
    std::unique_ptr<DeliveryStore> store;
};

// One long operation, and whether a download or an archive may still start beside it. Local data
// management has no column because every row must refuse it.
struct BusyRow {
    const char *name;
    std::function<void(DeliveryStore &)> raise;
    bool allowsDownload;
    bool allowsArchive;
};

// The guards deliberately differ. A processing run or a sync stops archiving but not a download,
// and managingLocalData stops neither of them, only a further local data action. The remaining
// rows stop all three.
const BusyRow busyRows[] = {
    {"activeDownload", [](DeliveryStore &s) { DeliveryStoreTestAccess::setActiveDownloadTaskID(s, QUuid::createUuid()); },
     false, false},
    {"activeArchive", [](DeliveryStore &s) { DeliveryStoreTestAccess::setActiveArchiveTaskID(s, QUuid::createUuid()); },
     false, false},
    {"processingRun", [](DeliveryStore &s) { DeliveryStoreTestAccess::setProcessing(s, true); }, true, false},
    {"syncing", [](DeliveryStore &s) { DeliveryStoreTestAccess::setSyncState(s, DeliverySyncState::syncing()); }, true,
     false},
    {"reindexing",
     [](DeliveryStore &s) { DeliveryStoreTestAccess::setCaseDirectoryState(s, ServiceConnectionState::checking()); },
     false, false},
    {"managingLocalData", [](DeliveryStore &s) { DeliveryStoreTestAccess::setManagingLocalData(s, true); }, true,
     true},
    {"scanningSummons", [](DeliveryStore &s) { DeliveryStoreTestAccess::setScanningArchivedSummons(s, true); }, false,
     false},
    {"rescanningIgnored",
     [](DeliveryStore &s) { DeliveryStoreTestAccess::setRescanningIgnoredMessageDocuments(s, true); }, false, false},
};

class BusyFlagTest : public GuardFixture, public testing::WithParamInterface<BusyRow> {};

// Raises one flag per row on an otherwise idle store, then checks the three guards and the refusal
// text of both local data actions.
TEST_P(BusyFlagTest, EachGuardReadsItsOwnFlagsAndLocalDataRefusesWithItsSentence)
{
    // Without these checks a later refusal could come from the fixture rather than from the raised
    // flag.
    ASSERT_TRUE(store->canDownload(readyTask));
    ASSERT_TRUE(store->canArchive(archiveTask));
    ASSERT_TRUE(store->canManageLocalData());

    GetParam().raise(*store);
    EXPECT_EQ(store->canDownload(readyTask), GetParam().allowsDownload);
    EXPECT_EQ(store->canArchive(archiveTask), GetParam().allowsArchive);
    EXPECT_FALSE(store->canManageLocalData());

    // The flag is still up, so both actions must refuse on their own, without relying on the
    // caller having asked canManageLocalData. Their sentences differ only at the end, which shows
    // that each sets its own.
    awaitTask(store->cleanUpArchivedStagingCopies());
    EXPECT_EQ(store->localDataMaintenanceMessage(), QStringLiteral("正在处理送达事项，请完成后再清理暂存副本。"));
    awaitTask(store->clearLocalRecords());
    EXPECT_EQ(store->localDataMaintenanceMessage(), QStringLiteral("正在处理送达事项，请完成后再清除本地记录。"));
    // The refused clearing must leave both tasks of the fixture in place.
    EXPECT_EQ(store->tasks().size(), 2);
}

// Row names become part of the test names, so they must be unique and contain only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, BusyFlagTest, testing::ValuesIn(busyRows),
                         [](const testing::TestParamInfo<BusyRow> &info) { return info.param.name; });

// The change receives both the task copy and the store, because the guard depends on fields of the
// one and on state held by the other.
struct ArchiveRow {
    const char *name;
    std::function<void(DeliveryTask &, DeliveryStore &)> change;
    bool archivable;
};

// Only the failures that cannot be retried, or that concern the target's safety, block a new
// attempt; a transient failure leaves the task archivable.
const ArchiveRow archiveRows[] = {
    {"asIs", [](DeliveryTask &, DeliveryStore &) {}, true},
    {"documentWithoutDigest", [](DeliveryTask &t, DeliveryStore &) {
         // Appended beside the complete document: a single missing digest is enough to refuse the
         // whole task.
         t.documents.append(DeliveryDocument{.id = QUuid::createUuid(), .name = QStringLiteral("b.pdf"),
                                             .localPath = QStringLiteral("/staging/b.pdf")});
     }, false},
    {"noDocuments", [](DeliveryTask &t, DeliveryStore &) { t.documents.clear(); }, false},
    {"targetSafetyFailure",
     [](DeliveryTask &t, DeliveryStore &) { t.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety; },
     false},
    {"transientFailure",
     [](DeliveryTask &t, DeliveryStore &) { t.archiveFailureCategory = CaseArchiveFailureCategory::transient; }, true},
    {"notRetryable", [](DeliveryTask &t, DeliveryStore &) { t.archiveFailureRetryable = false; }, false},
    {"failedStateNotRetryable",
     [](DeliveryTask &t, DeliveryStore &s) {
         // This failure is held by the store under the task's id while the task itself stays
         // unchanged, so the guard has to look in both places.
         DeliveryStoreTestAccess::setArchiveState(s, t.id, CaseArchiveState::failed(QStringLiteral("x"), false));
     },
     false},
    {"locked", [](DeliveryTask &t, DeliveryStore &) { t.manualReviewLocked = true; }, false},
    {"manualSelectionFolderLeftIndex",
     [](DeliveryTask &t, DeliveryStore &) {
         // The injected index holds one folder and this path is not it, so a folder chosen by hand
         // no longer counts once it is missing from the index.
         t.matchBasis = CaseMatchBasis::manualSelection;
         t.matchedCasePath = QStringLiteral("/cases/gone");
     },
     false},
    {"secondFolderWithSameNumber",
     [](DeliveryTask &t, DeliveryStore &s) {
         // The matched folder is still in the index, but a second one now has the same number, so
         // a match by number alone is no longer unique.
         DeliveryStoreTestAccess::setCaseIndex(
             s, {candidateFor(*t.caseNumber, *t.caseNumber + QStringLiteral("张三")),
                 candidateFor(*t.caseNumber, *t.caseNumber + QStringLiteral("李四"))},
             caseRoot);
     },
     false},
    {"ownArchiveFolderWithoutCaseRoot",
     [](DeliveryTask &t, DeliveryStore &s) {
         // With this basis neither an index entry nor a case root is needed, even for a path
         // outside "/cases".
         t.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         t.matchedCasePath = QStringLiteral("/elsewhere/本案");
         DeliveryStoreTestAccess::setCaseIndex(s, {}, std::nullopt);
     },
     true},
};

class ArchiveGuardTest : public GuardFixture, public testing::WithParamInterface<ArchiveRow> {};

TEST_P(ArchiveGuardTest, FollowsTheTaskAndTheCurrentIndex)
{
    // Changing a copy leaves the store's own task as it was, so a refusal shows that the guard
    // judges the task it is given.
    DeliveryTask task = archiveTask;
    GetParam().change(task, *store);
    EXPECT_EQ(store->canArchive(task), GetParam().archivable);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArchiveGuardTest, testing::ValuesIn(archiveRows),
                         [](const testing::TestParamInfo<ArchiveRow> &info) { return info.param.name; });

// Covers the failure state kept per task id, then tasks that have a message text but no usable
// link.
TEST_F(GuardFixture, DownloadFailureBlocksOnlyWhenNotRetryable)
{
    DeliveryStoreTestAccess::setDownloadState(*store, readyTask.id,
                                              CourtDownloadState::failed(QStringLiteral("x"), true));
    EXPECT_TRUE(store->canDownload(readyTask));
    // Replaces the retryable failure set above; only the last argument differs.
    DeliveryStoreTestAccess::setDownloadState(*store, readyTask.id,
                                              CourtDownloadState::failed(QStringLiteral("x"), false));
    EXPECT_FALSE(store->canDownload(readyTask));

    DeliveryTask bodyOnly = makeTask(3);
    // A link made only of spaces counts as no link, so the title and body must be what allows the
    // download.
    bodyOnly.originalURL = QStringLiteral("   ");
    bodyOnly.messageDocumentTitle = QStringLiteral("传票");
    bodyOnly.messageBody = QStringLiteral("正文");
    EXPECT_TRUE(store->canDownload(bodyOnly));
    // Blank text counts as missing too, which leaves this task with nothing to download.
    bodyOnly.messageBody = QStringLiteral(" ");
    EXPECT_FALSE(store->canDownload(bodyOnly));
}

// One task for each case that the derived lists have to tell apart.
TEST(DeliveryStoreStateTest, ListsAreDerivedNewestFirstAndSelectionFollowsTheNewest)
{
    StoreFolders folders;
    DeliveryTask older = makeTask(1, DeliveryTaskStatus::completed);
    // This alone puts a completed task among those pending archive; the other completed task stays
    // out.
    older.archiveAuditComplete = false;
    DeliveryTask completedWithoutFlag = makeTask(2, DeliveryTaskStatus::completed);
    DeliveryTask merged = makeTask(3, DeliveryTaskStatus::ignored);
    // A merged task is ignored but appears in neither ignored list, only in the full one.
    merged.mergedIntoMessageID = 1;
    DeliveryTask finallyIgnored = makeTask(4, DeliveryTaskStatus::ignored);
    // The timestamp is what separates a finally ignored task from a preliminary one.
    finallyIgnored.finalIgnoredAt = QDateTime::currentDateTimeUtc();
    DeliveryTask preliminary = makeTask(5, DeliveryTaskStatus::ignored);
    DeliveryTask newest = makeTask(9, DeliveryTaskStatus::pendingReview);

    // Handed over as 1, 9, 2, 3, 4, 5 and expected back as 9, 5, 4, 3, 2, 1.
    const auto store = folders.makeStore({older, newest, completedWithoutFlag, merged, finallyIgnored, preliminary});
    // Keeps the order of its input, so the comparisons below check order as well as membership.
    const auto ids = [](const QList<DeliveryTask> &tasks) {
        QList<QUuid> result;
        for (const DeliveryTask &task : tasks)
            result.append(task.id);
        return result;
    };
    EXPECT_EQ(ids(store->tasks()), (QList<QUuid>{newest.id, preliminary.id, finallyIgnored.id, merged.id,
                                                 completedWithoutFlag.id, older.id}));
    EXPECT_EQ(store->selectedTaskID(), newest.id);
    EXPECT_EQ(ids(store->activeTasks()), (QList<QUuid>{newest.id, completedWithoutFlag.id, older.id}));
    EXPECT_EQ(ids(store->pendingArchiveTasks()), QList<QUuid>{older.id});
    EXPECT_EQ(ids(store->preliminarilyIgnoredTasks()), QList<QUuid>{preliminary.id});
    EXPECT_EQ(ids(store->finallyIgnoredTasks()), QList<QUuid>{finallyIgnored.id});
    EXPECT_EQ(ids(store->pendingReviewTasks()), QList<QUuid>{newest.id});
    // Completion follows the status, even while the archive audit is incomplete; an unknown id
    // simply gives false.
    EXPECT_TRUE(store->isTaskCompleted(older.id));
    EXPECT_FALSE(store->isTaskCompleted(QUuid::createUuid()));
    EXPECT_FALSE(folders.makeStore()->selectedTaskID().has_value());
}

TEST(DeliveryStoreStateTest, ConstructionTouchesNoFileAndChoosesTheBindingStore)
{
    StoreFolders folders;
    const auto store = folders.makeStore({makeTask(1)});
    EXPECT_FALSE(QFile::exists(folders.dataFolder()));
    EXPECT_FALSE(folders.defaults()->contains(QStringLiteral("caseRootSecurityScopedBookmark")));

    // Without the JSON task store, confirmed folders last only for this launch.
    DeliveryStoreServices services = folders.services();
    // Must happen before the services are moved into the store on the next line.
    services.taskStore.reset();
    DeliveryStore inMemory({}, AppSafetySettings{}, std::move(services), false);
    EXPECT_EQ(inMemory.settings(), AppSafetySettings{});
    // Midnight UTC lies eight hours behind Shanghai: 8 × 3600 = 28800 seconds.
    EXPECT_EQ(inMemory.shanghaiCalendar().offsetFromUtc(QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc())),
              28800);
}

TEST(DeliveryStoreStateTest, ActiveFlagIsReleasedOnlyByItsOwnTask)
{
    StoreFolders folders;
    const auto store = folders.makeStore();
    const QUuid held = QUuid::createUuid();
    DeliveryStoreTestAccess::setActiveDownloadTaskID(*store, held);
    // A foreign id must not release the flag, or one task's ending would free the slot that
    // another still holds.
    store->clearActiveTaskID(DeliveryStore::ActiveTaskFlag::download, QUuid::createUuid());
    EXPECT_EQ(store->activeDownloadTaskID(), held);
    store->clearActiveTaskID(DeliveryStore::ActiveTaskFlag::download, held);
    EXPECT_FALSE(store->activeDownloadTaskID().has_value());

    store->cancelProcessing(); // no run: nothing happens
    EXPECT_FALSE(store->batchProgress().has_value());
}

// The path is taken below the test folder. A row that names no root is checked against "root".
struct PathRow {
    const char *name;
    const char *relativePath;
    bool inside;
    const char *root = "root"; // below the test folder, or an absolute path
};

// A plain text prefix test would accept "root-other", the ".." path and the outward link;
// resolved, all three lie outside. The root does not count as inside itself, and "/" as root
// contains nothing.
const PathRow pathRows[] = {
    {"rootItself", "root", false},
    {"siblingWithRootAsPrefix", "root-other/a.pdf", false},
    {"twoLevelsDown", "root/case/a.pdf", true},
    {"dotDotEscape", "root/case/../../outside/a.pdf", false},
    {"linkInsideToInside", "root/link-in/a.pdf", true},
    {"linkInsideToOutside", "root/link-out/a.pdf", false},
    {"fileSystemRootHoldsNothing", "root/case/a.pdf", false, "/"},
};

class IsURLInsideTest : public testing::TestWithParam<PathRow> {};

// Only the folders and links are created, so every "a.pdf" is missing and the check has to resolve
// paths whose last part does not exist.
TEST_P(IsURLInsideTest, ComparesResolvedPaths)
{
    QTemporaryDir folder;
    const QString base = folder.path();
    QDir().mkpath(base + QStringLiteral("/root/case"));
    QDir().mkpath(base + QStringLiteral("/root-other"));
    QDir().mkpath(base + QStringLiteral("/outside"));
    // QFile::link takes the target first and the link's name second. Without the links, their rows
    // would test ordinary names instead.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/root/case"), base + QStringLiteral("/root/link-in")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/outside"), base + QStringLiteral("/root/link-out")));
    const QString root = QString::fromUtf8(GetParam().root);
    EXPECT_EQ(DeliveryStore::isURL(base + QLatin1Char('/') + QString::fromUtf8(GetParam().relativePath),
                                   root.startsWith(QLatin1Char('/')) ? root : base + QLatin1Char('/') + root),
              GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Rows, IsURLInsideTest, testing::ValuesIn(pathRows),
                         [](const testing::TestParamInfo<PathRow> &info) { return info.param.name; });

// Runs cleaning twice and then clearing on one store, so each step starts from what the last one
// left.
TEST(LocalDataActionsTest, CleaningCountsOnlyCompletedTasksAndClearingResetsEverything)
{
    StoreFolders folders;
    DeliveryTask completed = makeTask(1, DeliveryTaskStatus::completed);
    DeliveryTask downloaded = makeTask(2, DeliveryTaskStatus::downloaded);
    // The staging folder of a task is named by its id without braces, and cleaning must find it by
    // that name.
    writeTestFile(folders.stagingFolder() + QLatin1Char('/') + completed.id.toString(QUuid::WithoutBraces)
                      + QStringLiteral("/a.pdf"),
                  QByteArray(1500, 'x'));
    writeTestFile(folders.stagingFolder() + QLatin1Char('/') + downloaded.id.toString(QUuid::WithoutBraces)
                      + QStringLiteral("/b.pdf"),
                  QByteArray(10, 'x'));
    const auto store = folders.makeStore({completed, downloaded});

    awaitTask(store->cleanUpArchivedStagingCopies());
    ASSERT_TRUE(store->localDataMaintenanceMessage());
    // Only the start is compared; what follows the opening bracket is left unchecked.
    EXPECT_TRUE(store->localDataMaintenanceMessage()->startsWith(QStringLiteral("已清理 1 个已归档暂存目录、1 份文件（")))
        << store->localDataMaintenanceMessage()->toStdString();
    EXPECT_FALSE(store->isManagingLocalData());
    EXPECT_TRUE(QFile::exists(folders.stagingFolder() + QLatin1Char('/') + downloaded.id.toString(QUuid::WithoutBraces)));
    // The completed task is still listed but its folder is gone, so the second run must report
    // that nothing was found.
    awaitTask(store->cleanUpArchivedStagingCopies());
    EXPECT_EQ(store->localDataMaintenanceMessage(), QStringLiteral("没有可清理的已归档暂存副本。"));

    // Planted so that its removal by the clearing below can be seen.
    folders.defaults()->setValue(QStringLiteral("caseRootSecurityScopedBookmark"), QByteArray("x"));
    awaitTask(store->clearLocalRecords());
    EXPECT_EQ(store->localDataMaintenanceMessage(),
              QStringLiteral("本机任务、暂存副本、审计记录、短信游标和案件目录授权已清除；案件目录中的归档文书及系统日历未改动。"));
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_FALSE(store->selectedTaskID());
    EXPECT_TRUE(DeliveryTask::decodeList(readTestFile(folders.taskFile())).isEmpty());
    // The audit file exists after clearing because the log is started anew, as the connection
    // state below also says.
    EXPECT_TRUE(QFile::exists(folders.auditFile()));
    // Clearing removes the whole staging folder, including the downloaded task's file that
    // cleaning had spared.
    EXPECT_FALSE(QFile::exists(folders.stagingFolder()));
    EXPECT_FALSE(folders.defaults()->contains(QStringLiteral("caseRootSecurityScopedBookmark")));
    EXPECT_EQ(store->auditConnectionState(), ServiceConnectionState::available(QStringLiteral("最小字段日志已重建")));
    EXPECT_EQ(store->auditFilePath(), folders.auditFile());
}

TEST(LocalDataActionsTest, InMemoryStoreRefusesToClearAndTouchesNothing)
{
    StoreFolders folders;
    // Known content makes a write visible: the store holds one task, so saving its list would
    // change this file.
    writeTestFile(folders.taskFile(), "[]");
    const auto store = folders.makeStore({makeTask(1)}, false);
    awaitTask(store->clearLocalRecords());
    EXPECT_EQ(store->localDataMaintenanceMessage(), QStringLiteral("当前运行模式不允许清除正式本地记录。"));
    EXPECT_EQ(readTestFile(folders.taskFile()), QByteArray("[]"));
    EXPECT_EQ(store->tasks().size(), 1);
}

} // namespace
