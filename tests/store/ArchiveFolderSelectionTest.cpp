/*
 * Checks how a DeliveryStore takes a folder chosen as the archive target of one task: what the
 * task, the selection, the archive state, the task file and the audit log hold afterwards. The
 * shared fixture seeds a downloaded and an ignored task and builds the store around an access
 * service; a test that needs another service has the store built anew before it selects. A success
 * is awaited as the updated task, a refusal is reduced to its case and followed by a check that
 * nothing moved. The suites at the end make their own stores and pin the order of the refusals: a
 * busy store comes before the task's state, and the task's state before the folder.
 */
#include "ReviewActionSupport.h"

#include "archive/ArchiveDirectoryAccessError.h"
#include "archive/ArchiveDirectoryAccessService.h"
#include "model/ArchiveTaskDirectorySelectionError.h"
#include "platform/bookmark/Bookmark.h"

#include <QDir>

#include <unistd.h>

namespace {

using ::PrintTo;

using SelectionCase = ArchiveTaskDirectorySelectionError::Case;

// Compared word for word with the audit note of a downloaded task, which can be archived straight
// away.
const QString ownFolderNote =
    QStringLiteral("用户已为本案单独选择归档目录；将直接归档，全局案件根目录不参与本次处理。");
// The note for a preliminarily ignored task instead tells the user that the message needs a manual
// review before anything is archived.
const QString ignoredOwnFolderNote = QStringLiteral(
    "用户已为本案单独选择归档目录；人工审阅短信后可制作 PDF 并归档，全局案件根目录不参与本次处理。");

// The live access service whose bookmark step a test may replace.
std::shared_ptr<ArchiveDirectoryAccessService> accessService(
    bool requiresSecurityScope, std::function<QByteArray(const QString &)> createBookmark = Bookmark::create)
{
    // Only the bookmark call is exchanged; the others stay as live() supplies them, so a test that
    // replaces it still runs the rest of the service.
    ArchiveDirectoryAccessCalls calls = ArchiveDirectoryAccessCalls::live();
    calls.createBookmarkData = std::move(createBookmark);
    return std::make_shared<ArchiveDirectoryAccessService>(calls, requiresSecurityScope);
}

// Takes the place of Bookmark::create and throws even for a good folder, so that
// requiresSecurityScope alone decides between a refusal and a selection without a bookmark.
QByteArray failingBookmark(const QString &folder)
{
    throw BookmarkError(BookmarkError::Case::unreadable, folder);
}

// A downloaded task whose last archive into the case root failed, and a real folder outside that root.
class ArchiveFolderSelectionTest : public testing::Test
{
protected:
    // Fills the downloaded task with leftovers of an earlier match and a failed archive, so that a
    // successful selection has something to clear in each of these fields. The store is built
    // last, because it is given the two tasks as they are at that moment.
    void SetUp() override
    {
        chosenFolder = folders.root() + QStringLiteral("/本案目录");
        ASSERT_TRUE(QDir().mkpath(chosenFolder));
        downloaded.matchedCasePath = QStringLiteral("/cases/旧目录");
        downloaded.matchBasis = CaseMatchBasis::caseNumberAndParty;
        downloaded.matchedPartyNames = QStringList{QStringLiteral("张三")};
        downloaded.reviewReason = QStringLiteral("旧原因");
        downloaded.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety;
        downloaded.archiveFailureRetryable = false;
        // Deliberately not made by Bookmark::create: a test can tell whether it was replaced,
        // dropped or kept.
        downloaded.archiveDirectoryBookmarkData = QByteArray("earlier bookmark");
        ignored.originalURL.reset();
        useAccessService(accessService(false));
    }

    // Replaces the whole store, starting again from the fixture's two tasks. Files an earlier
    // store wrote in the test's folders stay. With loadPersistedTasks false the store keeps its
    // tasks in memory and writes no task file.
    void useAccessService(std::shared_ptr<ArchiveDirectoryAccessServicing> service, bool loadPersistedTasks = true)
    {
        DeliveryStoreServices services = folders.services();
        services.archiveDirectoryAccess = std::move(service);
        store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{downloaded, ignored}, AppSafetySettings{},
                                                services, loadPersistedTasks);
        // The archive state is held by the store and not by the task, so it has to be set again
        // after each rebuild. A success must remove it, a refusal must leave it.
        DeliveryStoreTestAccess::setArchiveState(
            *store, downloaded.id, CaseArchiveState::failed(QStringLiteral("上次归档失败"), false));
    }

    std::optional<SelectionCase> refusal(const QString &folder, const QUuid &taskID)
    {
        return refusalOf<ArchiveTaskDirectorySelectionError>(store->selectArchiveTaskDirectory(folder, taskID));
    }

    // Nothing published, saved or audited.
    void expectUnchanged()
    {
        // The fixture's own copies are what the store was built from, so equality covers all
        // compared fields and not just those a selection would set.
        EXPECT_EQ(*store->task(downloaded.id), downloaded);
        EXPECT_EQ(*store->task(ignored.id), ignored);
        // The fixture selects nothing itself: the new store starts out on the ignored task, and a
        // successful selection would move to the chosen one.
        EXPECT_EQ(store->selectedTaskID(), ignored.id);
        EXPECT_EQ(store->archiveState(downloaded.id).kind, CaseArchiveState::Kind::failed);
        // Holds only while no selection has succeeded in the same test, as a success writes this
        // file. Call this check before such a step.
        EXPECT_FALSE(QFile::exists(folders.taskFile()));
        EXPECT_TRUE(auditLogOf(folders).isEmpty());
    }

    // Declared before the store, so that the store is destroyed first and the folders it works on
    // go after it.
    StoreFolders folders;
    QString chosenFolder;
    DeliveryTask downloaded = makeTask(1, DeliveryTaskStatus::downloaded);
    DeliveryTask ignored = makeTask(2, DeliveryTaskStatus::ignored);
    std::unique_ptr<DeliveryStore> store;
};

TEST_F(ArchiveFolderSelectionTest, DownloadedTaskGetsItsOwnBookmarkedFolderThatSurvivesARestart)
{
    // The path is given with a trailing "/./" and must be recorded without it: "…/本案目录/./" becomes
    // "…/本案目录".
    const DeliveryTask chosen =
        awaitTask(store->selectArchiveTaskDirectory(chosenFolder + QStringLiteral("/./"), downloaded.id));
    EXPECT_EQ(chosen.status, DeliveryTaskStatus::downloaded);
    EXPECT_EQ(chosen.matchedCasePath, chosenFolder);
    EXPECT_EQ(chosen.matchBasis, CaseMatchBasis::manualArchiveDirectory);
    // The parties and the reasons belonged to the match that the manual choice replaces.
    EXPECT_FALSE(chosen.matchedPartyNames);
    EXPECT_FALSE(chosen.reviewReason);
    EXPECT_FALSE(chosen.archiveFailureCategory);
    EXPECT_FALSE(chosen.archiveFailureRetryable);
    EXPECT_EQ(chosen.auditNote, ownFolderNote);
    ASSERT_TRUE(chosen.archiveDirectoryBookmarkData);
    // Resolving it proves that the seeded "earlier bookmark" gave way to a real one for this
    // folder.
    const ResolvedBookmark resolved = Bookmark::resolve(*chosen.archiveDirectoryBookmarkData);
    EXPECT_EQ(resolved.path, chosenFolder);
    EXPECT_FALSE(resolved.isStale);
    EXPECT_EQ(*store->task(downloaded.id), chosen);
    EXPECT_EQ(store->selectedTaskID(), downloaded.id);
    // The failed state is removed from the map altogether, not turned into another state.
    EXPECT_FALSE(store->archiveStates().contains(downloaded.id));

    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().kind, AuditEventKind::caseMatchEvaluated);
    EXPECT_EQ(log.first().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(log.first().taskID, downloaded.id);
    EXPECT_EQ(log.first().messageRowID, downloaded.messageID);
    EXPECT_EQ(log.first().caseNumber, downloaded.caseNumber);
    EXPECT_EQ(log.first().matchCount, 1);
    EXPECT_EQ(log.first().matchBasis, CaseMatchBasis::manualArchiveDirectory);
    // One check for two fields: it fails if either is set.
    EXPECT_FALSE(log.first().documentName || log.first().archiveOperation);

    // A second store on the same folders sees only what was saved, so these values cannot come
    // from the first store's memory.
    const auto restarted = restartedStore(folders);
    const DeliveryTask reloaded = taskIn(restarted->tasks(), downloaded.id);
    EXPECT_EQ(reloaded.matchedCasePath, chosenFolder);
    EXPECT_EQ(reloaded.archiveDirectoryBookmarkData, chosen.archiveDirectoryBookmarkData);
    EXPECT_EQ(reloaded.matchBasis, CaseMatchBasis::manualArchiveDirectory);
}

TEST_F(ArchiveFolderSelectionTest, PreliminarilyIgnoredTaskStaysIgnoredWithTheReviewNote)
{
    // Choosing a folder does not revive the task: it keeps its status, and only the note and the
    // target show the choice.
    const DeliveryTask chosen = awaitTask(store->selectArchiveTaskDirectory(chosenFolder, ignored.id));
    EXPECT_EQ(chosen.status, DeliveryTaskStatus::ignored);
    EXPECT_TRUE(chosen.isPreliminarilyIgnored());
    EXPECT_EQ(chosen.auditNote, ignoredOwnFolderNote);
    EXPECT_EQ(chosen.matchedCasePath, chosenFolder);
}

TEST_F(ArchiveFolderSelectionTest, BookmarkThatCannotBeMadeIsDoneWithoutOnlyWhenNoScopeIsRequired)
{
    // The same failing bookmark is tried under both settings. Where a scope is required, the
    // bookmark is indispensable and the selection is refused.
    useAccessService(accessService(true, failingBookmark));
    EXPECT_EQ(refusal(chosenFolder, downloaded.id), SelectionCase::directoryNotAvailable);
    expectUnchanged();

    useAccessService(accessService(false, failingBookmark));
    const DeliveryTask chosen = awaitTask(store->selectArchiveTaskDirectory(chosenFolder, downloaded.id));
    EXPECT_EQ(chosen.matchedCasePath, chosenFolder);
    EXPECT_FALSE(chosen.archiveDirectoryBookmarkData); // the earlier bookmark is dropped
    // The save holds the whole list, the untouched ignored task included.
    EXPECT_EQ(savedTasksOf(folders).size(), 2);
}

struct FolderRow {
    // Becomes the last part of the test's name, so it must be unique among the rows and made of
    // letters, digits or underscores.
    const char *name;
    // Makes the path to choose inside the test's folder.
    std::function<QString(const QString &root, const QString &realFolder)> make;
};

const FolderRow unusableFolderRows[] = {
    {"missing", [](const QString &root, const QString &) { return root + QStringLiteral("/不存在"); }},
    {"regularFile",
     [](const QString &root, const QString &) {
         const QString path = root + QStringLiteral("/文件.pdf");
         writeTestFile(path, "%PDF-1.4");
         return path;
     }},
    // A link to a real folder could later be pointed elsewhere: it is never a trusted target.
    {"symbolicLinkToAFolder",
     [](const QString &root, const QString &realFolder) {
         const QString link = root + QStringLiteral("/链接");
         EXPECT_TRUE(QFile::link(realFolder, link));
         return link;
     }},
    {"danglingSymbolicLink",
     [](const QString &root, const QString &) {
         // The target is never created, so the link itself exists while following it leads
         // nowhere.
         const QString link = root + QStringLiteral("/悬空链接");
         EXPECT_TRUE(QFile::link(root + QStringLiteral("/无此目录"), link));
         return link;
     }},
    {"emptyPath", [](const QString &, const QString &) { return QString(); }},
};

class UnusableFolderTest : public ArchiveFolderSelectionTest, public testing::WithParamInterface<FolderRow> {};

// The service from SetUp requires no scope, so a missing bookmark would be forgiven here; the
// refusal has to come from the path itself.
TEST_P(UnusableFolderTest, IsRefusedEvenWithoutARequiredScope)
{
    // Made in the test body, since the folders exist only once the fixture does.
    const QString path = GetParam().make(folders.root(), chosenFolder);
    EXPECT_EQ(refusal(path, downloaded.id), SelectionCase::directoryNotAvailable);
    expectUnchanged();
    EXPECT_EQ(ArchiveTaskDirectorySelectionError(SelectionCase::directoryNotAvailable).message(),
              QStringLiteral("所选文件夹不存在、不是目录或无法访问；请重新选择本案目录。"));
}

INSTANTIATE_TEST_SUITE_P(Rows, UnusableFolderTest, testing::ValuesIn(unusableFolderRows),
                         [](const testing::TestParamInfo<FolderRow> &info) { return info.param.name; });

TEST_F(ArchiveFolderSelectionTest, UnreadableFolderIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder whatever its mode";
    // Without the read bit the folder can still be entered and written to but not listed, so
    // checking that it exists is not enough.
    ASSERT_TRUE(QFile::setPermissions(chosenFolder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(refusal(chosenFolder, downloaded.id), SelectionCase::directoryNotAvailable);
    // Restored before the checks that may fail, so that the folder can be read again when the
    // test's folders are cleaned up.
    QFile::setPermissions(chosenFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    expectUnchanged();
}

// The folder at the chosen path is replaced while its bookmark is made: the task must not record a
// path that now leads somewhere else.
TEST_F(ArchiveFolderSelectionTest, FolderSwappedWhileAuthorisingIsRefused)
{
    const QString replaced = folders.root() + QStringLiteral("/原目录");
    // The lambda makes a valid bookmark, moves the folder to "原目录" and puts a new, empty one at
    // the old path. The path then still names a readable directory, so only a comparison with what
    // the bookmark leads to reveals the swap.
    useAccessService(accessService(false, [&](const QString &folder) {
        const QByteArray bookmark = Bookmark::create(folder);
        EXPECT_TRUE(QDir().rename(folder, replaced));
        EXPECT_TRUE(QDir().mkpath(folder));
        return bookmark;
    }));
    EXPECT_EQ(refusal(chosenFolder, downloaded.id), SelectionCase::directoryNotAvailable);
    expectUnchanged();
}

// A refusal by the access service itself is no missing bookmark: it stands without a required scope.
class RefusingAccessService final : public ArchiveDirectoryAccessServicing
{
public:
    bool requiresSecurityScope() const override { return false; }
    QByteArray authorizeSelectedDirectory(QString, QString, bool) override
    {
        throw ArchiveDirectoryAccessError(ArchiveDirectoryAccessError::Case::selectedDirectoryMismatch);
    }
    // This and the next override hand the recorded path back unchanged, which leaves the
    // authorisation as the only step that can refuse.
    QString resolveAuthorizedURL(QString recordedPath, std::optional<QByteArray>) override { return recordedPath; }
    QString openArchiveDirectory(QString recordedPath, std::optional<QByteArray>, std::optional<QString>) override
    {
        return recordedPath;
    }
};

TEST_F(ArchiveFolderSelectionTest, AccessServiceRefusalIsNeverSwallowed)
{
    useAccessService(std::make_shared<RefusingAccessService>());
    // The service's own mismatch error reaches the caller as the general case for an unavailable
    // folder.
    EXPECT_EQ(refusal(chosenFolder, downloaded.id), SelectionCase::directoryNotAvailable);
    expectUnchanged();
}

TEST_F(ArchiveFolderSelectionTest, FailedSaveChangesNothing)
{
    // A directory stands where the task file should go, and the file inside keeps it from being
    // empty, so that a save can neither write to it nor rename a file over it.
    ASSERT_TRUE(QDir().mkpath(folders.taskFile()));
    writeTestFile(folders.taskFile() + QStringLiteral("/occupied"), "x");
    EXPECT_EQ(refusal(chosenFolder, downloaded.id), SelectionCase::persistenceFailed);
    // Checked one by one, because expectUnchanged() demands that nothing exists at the task file's
    // path, and here the directory does. The empty audit log shows that a selection that could not
    // be saved is not recorded as done.
    EXPECT_EQ(*store->task(downloaded.id), downloaded);
    EXPECT_EQ(store->selectedTaskID(), ignored.id);
    EXPECT_EQ(store->archiveState(downloaded.id).kind, CaseArchiveState::Kind::failed);
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
}

TEST_F(ArchiveFolderSelectionTest, InMemoryStoreUpdatesAndAuditsWithoutSaving)
{
    useAccessService(accessService(false), false);
    awaitTask(store->selectArchiveTaskDirectory(chosenFolder, downloaded.id));
    EXPECT_EQ(store->task(downloaded.id)->matchedCasePath, chosenFolder);
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
    // The audit log is written even when the tasks themselves are not saved.
    EXPECT_EQ(auditLogOf(folders).size(), 1);
}

struct TaskStateRow {
    const char *name;
    DeliveryTaskStatus status;
    // Sets what the status alone does not say. Both ignored rows need it: a task that is ignored
    // only preliminarily is accepted, as the fixture's is.
    std::function<void(DeliveryTask &)> prepare;
};

const TaskStateRow unavailableTaskRows[] = {
    {"pendingReview", DeliveryTaskStatus::pendingReview, [](DeliveryTask &) {}},
    {"readyToDownload", DeliveryTaskStatus::readyToDownload, [](DeliveryTask &) {}},
    {"completed", DeliveryTaskStatus::completed, [](DeliveryTask &) {}},
    {"finallyIgnored", DeliveryTaskStatus::ignored,
     [](DeliveryTask &task) { task.finalIgnoredAt = QDateTime(QDate(2024, 5, 8), QTime(8, 0), QTimeZone::utc()); }},
    {"joinedIntoAnotherMessage", DeliveryTaskStatus::ignored, [](DeliveryTask &task) { task.mergedIntoMessageID = 7; }},
};

class UnavailableTaskTest : public testing::TestWithParam<TaskStateRow> {};

TEST_P(UnavailableTaskTest, IsRefusedBeforeTheFolderIsTouched)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1, GetParam().status);
    GetParam().prepare(task);
    const auto store = folders.makeStore({task});
    // The folder would be refused too; the task decides first.
    EXPECT_EQ(refusalOf<ArchiveTaskDirectorySelectionError>(
                  store->selectArchiveTaskDirectory(folders.root() + QStringLiteral("/不存在"), task.id)),
              SelectionCase::taskNotAvailable);
    // The refused task is compared as a whole, and no task was added or lost.
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
}

INSTANTIATE_TEST_SUITE_P(Rows, UnavailableTaskTest, testing::ValuesIn(unavailableTaskRows),
                         [](const testing::TestParamInfo<TaskStateRow> &info) { return info.param.name; });

class ArchiveFolderBusyTest : public testing::TestWithParam<BusyFlagRow> {};

TEST_P(ArchiveFolderBusyTest, RefusesBeforeTheTaskIsLookedAt)
{
    StoreFolders folders;
    const auto store = folders.makeStore();
    GetParam().raise(*store);
    // The folder exists, but no task has this new ID. If the task were looked up first, the answer
    // would be taskNotAvailable instead of busy.
    EXPECT_EQ(refusalOf<ArchiveTaskDirectorySelectionError>(
                  store->selectArchiveTaskDirectory(folders.root(), QUuid::createUuid())),
              SelectionCase::busy);
}

// A busy state tested here in addition to the shared busyFlagRows.
const BusyFlagRow archivedSummonsScan[] = {
    {"archivedSummonsScan",
     [](DeliveryStore &store) { DeliveryStoreTestAccess::setScanningArchivedSummons(store, true); }},
};

INSTANTIATE_TEST_SUITE_P(Rows, ArchiveFolderBusyTest, testing::ValuesIn(busyFlagRows), busyRowName);
// A second instantiation of the same suite needs a prefix of its own, hence Scan beside Rows.
INSTANTIATE_TEST_SUITE_P(Scan, ArchiveFolderBusyTest, testing::ValuesIn(archivedSummonsScan), busyRowName);

} // namespace
