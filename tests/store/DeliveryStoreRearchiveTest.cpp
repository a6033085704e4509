/*
 * Runs the corrective re-archive of an already filed task against a store working on folders on
 * disk, together with the opening and reauthorising of the recorded folder. The shared set-up
 * archives one task into an old folder, snapshots the task and the folder's contents, and makes an
 * empty new folder. Each test then calls the store and compares task, folders, saved list, audit
 * events or published state with those snapshots. Because the snapshots are whole values, an
 * unwanted change to a field the test does not name still shows up.
 */
#include "ArchiveStoreFixture.h"
#include "common/AwaitTask.h"

#include "archive/ArchiveDirectoryAccessError.h"
#include "common/TestSupport.h"
#include "model/CorrectiveRearchiveError.h"
#include "platform/bookmark/Bookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <utility>

#include <ostream>

namespace {

// Takes the expected text from the error itself, so the tests pin down which case was reported and
// keep passing when its wording changes.
QString rearchiveText(CorrectiveRearchiveError::Case errorCase)
{
    return CorrectiveRearchiveError(errorCase).message();
}

// A task archived into the folder of its case, with a summons read from its second document.
class RearchiveTest : public testing::Test
{
protected:
    // The order matters: the task is archived before the snapshots are taken, so they describe the
    // filed state and not the downloaded one. A failed assertion here also keeps the test body
    // from running on a half-prepared store.
    void SetUp() override
    {
        oldFolder = fixture.makeCaseFolder(1);
        DeliveryTask downloaded = fixture.downloadedTask(1, {QStringLiteral("判决书.pdf"), QStringLiteral("传票.pdf")});
        const DeliveryDocument summonsSource = downloaded.documents.at(1);
        // The summons shares id, name and path with the document at index 1, 传票.pdf. That link
        // lets a test check that the summons's own path follows the document into another folder.
        downloaded.summons = QList<CourtSummonsInformation>{
            {.id = summonsSource.id, .documentName = summonsSource.name, .sourcePDFPath = summonsSource.localPath}};
        taskID = downloaded.id;
        store = fixture.makeStore({downloaded});
        fixture.authorizeCaseRoot(*store);
        awaitTask(store->archiveTask(taskID, false));
        // Checked before the snapshot, with the archive state's detail as the message, since a
        // failed archive would otherwise surface later as a confusing mismatch.
        ASSERT_TRUE(store->isTaskCompleted(taskID)) << store->archiveState(taskID).detail.toStdString();
        archived = *store->task(taskID);
        oldContents = folderContents(oldFolder);
        // Left empty on purpose: several tests take an empty new folder as proof that no copy was
        // left behind.
        newFolder = fixture.folders.root() + QStringLiteral("/更正目录");
        ASSERT_TRUE(QDir().mkpath(newFolder));
    }

    ArchiveStoreFixture fixture;
    // Declared after the fixture, so it is destroyed first and the fixture's folders and task
    // store outlive it.
    std::unique_ptr<DeliveryStore> store;
    QUuid taskID;
    // The task as it stood right after the first archive, kept by value so that later changes in
    // the store do not reach it.
    DeliveryTask archived;
    QString oldFolder;
    QString newFolder;
    QMap<QString, QString> oldContents;
};

TEST_F(RearchiveTest, CopiesIntoTheCorrectedFolderAndLeavesTheOldOneUntouched)
{
    // The new folder already holds one of the documents.
    writeTestFile(newFolder + QStringLiteral("/判决书.pdf"), ArchiveStoreFixture::pdfBytes(QStringLiteral("判决书.pdf")));
    ASSERT_TRUE(store->canRearchive(archived));
    // The first archive has already written events; the count marks where those of this run begin.
    const qsizetype eventsBefore = fixture.auditEvents().size();

    // The trailing slash is deliberate. The paths checked below have none, so the store has to
    // normalise the chosen folder before recording it.
    awaitTask(store->rearchiveTask(taskID, newFolder + QStringLiteral("/")));

    const CaseArchiveState state = store->rearchiveState(taskID);
    ASSERT_EQ(state.kind, CaseArchiveState::Kind::succeeded) << state.detail.toStdString();
    // The document count includes the duplicate: of 2 documents, 判决书.pdf was already there and
    // only 传票.pdf had to be copied.
    EXPECT_EQ(state.summary.documentCount, 2);
    EXPECT_EQ(state.summary.duplicateCount, 1);
    EXPECT_EQ(folderContents(oldFolder), oldContents);
    // Equal contents also show that the duplicate did not end up as a second file under another
    // name.
    EXPECT_EQ(folderContents(newFolder), oldContents);

    const DeliveryTask task = *store->task(taskID);
    EXPECT_EQ(task.status, DeliveryTaskStatus::completed);
    EXPECT_EQ(task.matchedCasePath, newFolder);
    // The match now rests on the user's own choice of folder, so the basis says so and no party
    // names may remain from a match.
    EXPECT_EQ(task.matchBasis, CaseMatchBasis::manualArchiveDirectory);
    EXPECT_FALSE(task.matchedPartyNames.has_value());
    // The source documents keep their old records, while the filed documents move on to the new
    // paths.
    EXPECT_EQ(task.archiveSourceDocuments, archived.archiveSourceDocuments);
    ASSERT_EQ(task.documents.size(), 2);
    EXPECT_EQ(task.filedDocuments, task.documents);
    // Identity survives the move: each document keeps its id and position, and its path becomes
    // the new folder, a slash and its name, as in 更正目录/判决书.pdf.
    for (qsizetype index = 0; index < task.documents.size(); ++index) {
        EXPECT_EQ(task.documents.at(index).id, archived.documents.at(index).id);
        EXPECT_EQ(task.documents.at(index).localPath, newFolder + QLatin1Char('/') + task.documents.at(index).name);
    }
    // The history of folders only grows: the record of the first archive stays as it was, and the
    // corrective one is appended after it, giving 1 + 1 = 2.
    ASSERT_EQ(task.archiveDirectoryRecords->size(), 2);
    EXPECT_EQ(task.archiveDirectoryRecords->first(), archived.archiveDirectoryRecords->first());
    const CaseArchiveDirectoryRecord &record = task.archiveDirectoryRecords->last();
    EXPECT_EQ(record.directoryPath, newFolder);
    EXPECT_EQ(record.operation, CaseArchiveOperation::correctiveRearchive);
    EXPECT_EQ(record.documents, task.documents);
    // The summons holds its own copy of the path, so it has to be rewritten along with the
    // document it was read from.
    EXPECT_EQ(task.summons->first().sourcePDFPath, newFolder + QStringLiteral("/传票.pdf"));
    EXPECT_EQ(task.auditNote, QStringLiteral("已将 2 份 PDF 纠正归档到用户重新选择的本案目录；重复 1 份，冲突保留 0 份。"
                                             "原目录文件未自动删除，案件仍为已归档，未改变审理或执行状态。"));
    EXPECT_EQ(task.archiveAuditComplete, true);
    EXPECT_FALSE(store->activeArchiveTaskID());

    const QList<AuditEvent> events = fixture.auditEvents().mid(eventsBefore);
    // One planning event, then one event for each document in document order: the duplicate
    // 判决书.pdf first, the copied 传票.pdf second, so 1 + 2 = 3.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events.at(0).kind, AuditEventKind::archivePlanned);
    EXPECT_EQ(events.at(1).kind, AuditEventKind::documentArchiveDeduplicated);
    EXPECT_EQ(events.at(2).kind, AuditEventKind::documentArchived);
    for (const AuditEvent &event : events) {
        EXPECT_EQ(event.archiveOperation, CaseArchiveOperation::correctiveRearchive);
        EXPECT_EQ(event.matchBasis, CaseMatchBasis::manualArchiveDirectory);
    }
    // What is on disk must equal the list in memory, or a restart would bring back the old folder.
    EXPECT_EQ(fixture.savedTasks(), store->tasks());

    // The task now opens in its new folder, through its own bookmark.
    EXPECT_EQ(store->openArchiveDirectory(taskID), newFolder);
    EXPECT_EQ(fixture.shownFolders->last(), newFolder);
}

TEST_F(RearchiveTest, IsNoLongerOfferedOnceTheStagedCopiesAreCleanedUp)
{
    // Checked before the clean-up as well, so that the refusal afterwards can only come from the
    // staged copies having gone.
    ASSERT_TRUE(store->canRearchive(archived));
    awaitTask(store->cleanUpArchivedStagingCopies());
    ASSERT_FALSE(QFileInfo::exists(fixture.taskStagingFolder(taskID)));
    EXPECT_FALSE(store->canRearchive(*store->task(taskID)));
}

TEST_F(RearchiveTest, LegacyTaskGainsARecordOfTheFolderItLeaves)
{
    // Drops the list of folder records altogether, which gives the task the shape of one saved
    // without such a list.
    const DeliveryStore::TaskListChange forget = [this](QList<DeliveryTask> &tasks) {
        for (DeliveryTask &task : tasks) {
            if (task.id == taskID)
                task.archiveDirectoryRecords.reset();
        }
    };
    ASSERT_FALSE(awaitTask(DeliveryStoreTestAccess::commitTasksAfterSave(*store, forget)));

    awaitTask(store->rearchiveTask(taskID, newFolder));

    const DeliveryTask task = *store->task(taskID);
    ASSERT_EQ(task.archiveDirectoryRecords->size(), 2);
    // The store rebuilds the record of the old folder from the task's own path and documents. The
    // time of filing cannot be derived from them, so it stays empty instead of being filled with
    // the current time.
    const CaseArchiveDirectoryRecord &old = task.archiveDirectoryRecords->first();
    EXPECT_EQ(old.directoryPath, oldFolder);
    EXPECT_EQ(old.documents, archived.documents);
    EXPECT_FALSE(old.filedAt.has_value());
    EXPECT_EQ(old.operation, CaseArchiveOperation::initialArchive);
    EXPECT_EQ(task.archiveDirectoryRecords->last().operation, CaseArchiveOperation::correctiveRearchive);
}

TEST_F(RearchiveTest, SaveFailureRemovesTheNewCopiesAndPublishesNothing)
{
    // Set only now, after the set-up, so the saves of the first archive succeed and the failure
    // falls on the re-archive.
    fixture.taskStore->failingSaves = 1;
    awaitTask(store->rearchiveTask(taskID, newFolder));

    const CaseArchiveState state = store->rearchiveState(taskID);
    EXPECT_EQ(state.kind, CaseArchiveState::Kind::failed);
    EXPECT_TRUE(state.retryable);
    // The detail carries the text of the save error through to the user, not just a general
    // message.
    EXPECT_TRUE(state.detail.contains(QStringLiteral("renameat2")));
    // The copies have to go again when the save fails, because no saved task would refer to them.
    EXPECT_TRUE(folderContents(newFolder).isEmpty());
    EXPECT_EQ(folderContents(oldFolder), oldContents);
    // Comparing the whole task shows that no new path, record or note was published ahead of the
    // failed save.
    EXPECT_EQ(*store->task(taskID), archived);
    EXPECT_EQ(fixture.auditEvents().last().kind, AuditEventKind::documentArchiveFailed);
    EXPECT_FALSE(store->activeArchiveTaskID());
}

TEST_F(RearchiveTest, TaskChangedWhileCopyingKeepsTheChangeAndRemovesTheNewCopies)
{
    // A review action that does not wait for the archive marker changes the task mid-run.
    DeliveryStore *hooked = nullptr;
    bool changed = false;
    fixture.beforePlanning = [&](int, const QString &) {
        // The change must run on the application's thread, and the planning must not go on until
        // it is done. A blocking queued call would deadlock if it were made from that same thread,
        // so the hook relies on being called from another one while the test's wait keeps handling
        // events.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                // The exchange returns false on the first call and true from then on, so exactly
                // one document is removed however often the hook runs.
                if (std::exchange(changed, true))
                    return;
                // Applied at once; its save goes on after this returns.
                const QCoro::Task<bool> changing = DeliveryStoreTestAccess::updateTask(
                    *hooked, taskID, [](DeliveryTask &task) { task.documents.removeLast(); });
            },
            Qt::BlockingQueuedConnection);
    };
    // Builds a second store over the same tasks now that the hook is set. It shadows the member of
    // the same name, which is destroyed next so that only one store works on the folders.
    auto store = fixture.makeStore(this->store->tasks());
    this->store.reset();
    // Must come before the re-archive starts, since the hook dereferences the pointer.
    hooked = store.get();

    awaitTask(store->rearchiveTask(taskID, newFolder));

    EXPECT_EQ(store->rearchiveState(taskID),
              CaseArchiveState::failed(rearchiveText(CorrectiveRearchiveError::Case::taskChanged), true));
    EXPECT_TRUE(folderContents(newFolder).isEmpty());
    EXPECT_EQ(folderContents(oldFolder), oldContents);
    const DeliveryTask task = *store->task(taskID);
    // The change made during the run wins: one of the two documents is left, and the task still
    // points at its old folder.
    EXPECT_EQ(task.documents, archived.documents.mid(0, 1));
    EXPECT_EQ(task.matchedCasePath, oldFolder);
    EXPECT_EQ(fixture.auditEvents().last().kind, AuditEventKind::documentArchiveFailed);
    EXPECT_FALSE(store->activeArchiveTaskID());
}

TEST_F(RearchiveTest, StagedCopiesCleanedUpRefuseWithoutCopyingAnything)
{
    // Deletes the staged files behind the store's back, so the refusal has to come from looking at
    // the disk and not from a clean-up the store did itself.
    ASSERT_TRUE(QDir(fixture.taskStagingFolder(taskID)).removeRecursively());
    awaitTask(store->rearchiveTask(taskID, newFolder));
    const CaseArchiveState state = store->rearchiveState(taskID);
    EXPECT_EQ(state.kind, CaseArchiveState::Kind::failed);
    // Trying again cannot bring the staged files back, so no retry is offered.
    EXPECT_FALSE(state.retryable);
    EXPECT_TRUE(folderContents(newFolder).isEmpty());
    EXPECT_EQ(*store->task(taskID), archived);
}

// Where a refused re-archive was asked to go.
struct RefusalFolders {
    QString root {};
    QString oldFolder {};
    QString newFolder {};
};

// One refused request and the failure it must lead to. The name also becomes part of the test's
// name, so it has to be unique and made of letters and digits.
struct RefusalRow {
    const char *name = "";
    // Gives the folder to re-archive into, after preparing the store.
    std::function<QString(DeliveryStore &, const RefusalFolders &)> prepare {};
    CorrectiveRearchiveError::Case errorCase = CorrectiveRearchiveError::Case::busy;
    bool retryable = false;
};

// GoogleTest finds this by its name and argument types and uses it when it prints a parameter.
// Without it, the row would be shown as raw bytes.
void PrintTo(const RefusalRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Joins the archived set-up with the table, so each row starts from a newly archived task and
// whatever one row does to its store cannot reach the next.
class RearchiveRefusalTest : public RearchiveTest, public testing::WithParamInterface<RefusalRow> {};

const RefusalRow refusalRows[] = {
    {"sameFolderWithDotSegments",
     [](DeliveryStore &, const RefusalFolders &f) {
         // For an old folder named X this gives X/./../X, a different string that leads back to X,
         // so comparing the raw paths would not notice it.
         return f.oldFolder + QStringLiteral("/./../") + QFileInfo(f.oldFolder).fileName();
     },
     CorrectiveRearchiveError::Case::sameDirectory, false},
    {"sameFolderThroughALink",
     [](DeliveryStore &, const RefusalFolders &f) {
         // The link has a name and path of its own, so the store must follow it to see that it
         // leads to the folder already in use.
         const QString link = f.root + QStringLiteral("/别名");
         EXPECT_TRUE(QFile::link(f.oldFolder, link));
         return link;
     },
     CorrectiveRearchiveError::Case::sameDirectory, false},
    {"missingFolder", [](DeliveryStore &, const RefusalFolders &f) { return f.root + QStringLiteral("/不存在"); },
     CorrectiveRearchiveError::Case::directoryNotAvailable, true},
    {"busyWhileLocalDataIsCleaned",
     [](DeliveryStore &store, const RefusalFolders &f) {
         // The flag is never cleared again; the store is discarded with the row.
         DeliveryStoreTestAccess::setManagingLocalData(store, true);
         return f.newFolder;
     },
     CorrectiveRearchiveError::Case::busy, true},
};

TEST_P(RearchiveRefusalTest, ChangesNothingButTheReArchiveState)
{
    const RefusalRow &row = GetParam();
    const QString folder = row.prepare(
        *store, RefusalFolders{.root = fixture.folders.root(), .oldFolder = oldFolder, .newFolder = newFolder});
    // Counted after the preparation, so only events written by the refused call would show.
    const qsizetype eventsBefore = fixture.auditEvents().size();
    awaitTask(store->rearchiveTask(taskID, folder));
    EXPECT_EQ(store->rearchiveState(taskID), CaseArchiveState::failed(rearchiveText(row.errorCase), row.retryable));
    EXPECT_EQ(*store->task(taskID), archived);
    EXPECT_EQ(folderContents(oldFolder), oldContents);
    EXPECT_TRUE(folderContents(newFolder).isEmpty());
    // A refusal at this stage leaves no trace in the audit log, unlike a run that fails after it
    // has begun, which ends with a failure event.
    EXPECT_EQ(fixture.auditEvents().size(), eventsBefore);
    EXPECT_FALSE(store->activeArchiveTaskID());
}

INSTANTIATE_TEST_SUITE_P(Refusals, RearchiveRefusalTest, testing::ValuesIn(refusalRows),
                         [](const testing::TestParamInfo<RefusalRow> &info) { return info.param.name; });

TEST_F(RearchiveTest, PendingAuditAndDownloadedTasksAreNotReArchived)
{
    const DeliveryTask downloaded = fixture.downloadedTask(2, {QStringLiteral("a.pdf")});
    // One commit sets up both cases: it adds a task that was never archived, and marks the
    // archived one as still owing audit events. The list of owed events is present but empty, so
    // the incomplete flag alone has to be enough for a refusal.
    const DeliveryStore::TaskListChange pending = [&](QList<DeliveryTask> &tasks) {
        tasks.append(downloaded);
        for (DeliveryTask &task : tasks) {
            if (task.id == taskID) {
                task.archiveAuditComplete = false;
                task.pendingArchiveAuditEvents = QList<AuditEvent>{};
            }
        }
    };
    ASSERT_FALSE(awaitTask(DeliveryStoreTestAccess::commitTasksAfterSave(*store, pending)));
    EXPECT_FALSE(store->canRearchive(*store->task(taskID)));
    EXPECT_FALSE(store->canRearchive(downloaded));
    awaitTask(store->rearchiveTask(taskID, newFolder));
    // An owed audit can still be written, so this refusal may be retried; a task that is only
    // downloaded has no archive to correct, so the next one may not.
    EXPECT_EQ(store->rearchiveState(taskID),
              CaseArchiveState::failed(rearchiveText(CorrectiveRearchiveError::Case::pendingAudit), true));
    awaitTask(store->rearchiveTask(downloaded.id, newFolder));
    EXPECT_EQ(store->rearchiveState(downloaded.id),
              CaseArchiveState::failed(rearchiveText(CorrectiveRearchiveError::Case::taskNotAvailable), false));
    EXPECT_TRUE(folderContents(newFolder).isEmpty());
}

TEST_F(RearchiveTest, ReauthorisingStoresAFreshBookmarkOfTheRecordedFolderOnly)
{
    using Case = ArchiveDirectoryAccessError::Case;
    // Turns the outcome into a value: the case of the thrown error, or nothing when the call
    // succeeds. The error is rethrown by the wait, so the wait has to stand inside the try block.
    const auto failureOf = [&](QString folder) -> std::optional<Case> {
        try {
            awaitTask(store->reauthorizeArchiveDirectory(std::move(folder), taskID));
        } catch (const ArchiveDirectoryAccessError &error) {
            return error.errorCase();
        }
        return std::nullopt;
    };

    EXPECT_EQ(failureOf(newFolder), Case::selectedDirectoryMismatch);
    const QString link = fixture.folders.root() + QStringLiteral("/链接");
    ASSERT_TRUE(QFile::link(oldFolder, link));
    // The link leads to the recorded folder and is still refused, with a case of its own and not
    // as a mismatch.
    EXPECT_EQ(failureOf(link), Case::symbolicLinkNotAllowed);
    DeliveryStoreTestAccess::setSyncState(*store, DeliverySyncState::syncing());
    // The folder is now the right one, so only the running sync can be the cause of this refusal.
    EXPECT_EQ(failureOf(oldFolder), Case::operationInProgress);
    DeliveryStoreTestAccess::setSyncState(*store, DeliverySyncState::idle());
    // Checked once after all three refusals: neither the task nor the saved list may have changed.
    EXPECT_EQ(*store->task(taskID), archived);
    EXPECT_EQ(fixture.savedTasks(), store->tasks());
    EXPECT_FALSE(store->activeArchiveTaskID());

    // The recorded folder was replaced in place: its old bookmark is stale, a fresh one is stored.
    ASSERT_TRUE(QDir().rename(oldFolder, oldFolder + QStringLiteral("-旧")));
    // The path is the same but the directory is a new one, which is what makes the stored bookmark
    // stale.
    ASSERT_TRUE(QDir().mkpath(oldFolder));
    // Both are cleared first, so the checks below prove that this call itself selected the task
    // and showed the folder.
    store->setSelectedTaskID(std::nullopt);
    fixture.shownFolders->clear();
    EXPECT_EQ(failureOf(oldFolder + QStringLiteral("/")), std::nullopt);

    // The expected task is the snapshot with only the bookmark taken from the result. Equality
    // then proves that nothing else changed, and the inequality proves that the bookmark did.
    DeliveryTask expected = archived;
    expected.archiveDirectoryBookmarkData = store->task(taskID)->archiveDirectoryBookmarkData;
    EXPECT_NE(expected.archiveDirectoryBookmarkData, archived.archiveDirectoryBookmarkData);
    EXPECT_EQ(*store->task(taskID), expected);
    EXPECT_EQ(store->selectedTaskID(), taskID);
    EXPECT_EQ(*fixture.shownFolders, QStringList{oldFolder});
    EXPECT_EQ(fixture.savedTasks(), store->tasks());
    EXPECT_FALSE(store->activeArchiveTaskID());
}

TEST_F(RearchiveTest, OpeningUsesTheRecordedFolderAndRefusesATaskNotArchived)
{
    EXPECT_EQ(store->openArchiveDirectory(taskID), oldFolder);
    EXPECT_EQ(*fixture.shownFolders, QStringList{oldFolder});

    // A case root replaced in place: its stored bookmark is refreshed on the way.
    const CaseRootBookmarkStore bookmarks{.defaults = fixture.folders.defaults()};
    const std::optional<QByteArray> before = bookmarks.load();
    ASSERT_TRUE(before.has_value());
    const QString root = fixture.caseRoot();
    ASSERT_TRUE(QDir().rename(root, root + QStringLiteral("-旧")));
    // Creates the case root again together with the case folder inside it, so the recorded path
    // exists once more but under a different root directory.
    ASSERT_TRUE(QDir().mkpath(oldFolder));
    EXPECT_EQ(store->openArchiveDirectory(taskID), oldFolder);
    // The refreshed bookmark is written off the window's thread.
    awaitTask(store->drained());
    const std::optional<QByteArray> after = CaseRootBookmarkStore{.defaults = fixture.folders.defaults()}.load();
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(after, before);
    EXPECT_FALSE(Bookmark::resolve(*after).isStale);

    const DeliveryTask downloaded = fixture.downloadedTask(2, {QStringLiteral("a.pdf")});
    const DeliveryStore::TaskListChange add = [&](QList<DeliveryTask> &tasks) { tasks.append(downloaded); };
    ASSERT_FALSE(awaitTask(DeliveryStoreTestAccess::commitTasksAfterSave(*store, add)));
    // Opening reports a refusal by throwing at once, so reaching the next line means the task was
    // wrongly opened.
    try {
        store->openArchiveDirectory(downloaded.id);
        ADD_FAILURE() << "a downloaded task was opened";
    } catch (const ArchiveDirectoryAccessError &error) {
        EXPECT_EQ(error.errorCase(), ArchiveDirectoryAccessError::Case::taskNotAvailable);
    }
    // Still the two successful openings from above: the refused task showed no folder.
    EXPECT_EQ(fixture.shownFolders->size(), 2);
}

} // namespace
