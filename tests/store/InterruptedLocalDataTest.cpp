/*
 * Starts stores on the files that an interrupted run leaves behind and checks what survives. The
 * interruptions are a clearing of local records stopped at each of its steps, and downloads,
 * merges and saves killed with their temporary files still on disk. The tests put records on disk,
 * make a store and await prepareLocalServicesIfNeeded, then compare the store and the folders with
 * what was seeded. One further test clears on a disk whose flushes are held, to show that the
 * event loop keeps turning.
 */
#include "common/AwaitTask.h"
#include "common/HeldFlushes.h"
#include "common/TestMount.h"
#include "common/TestSupport.h"
#include "ArchiveStoreFixture.h"
#include "StoreTestSupport.h"

#include "matching/CaseDirectoryIndexCache.h"
#include "model/JSONCaseDirectoryBindingStore.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "model/LocalStoreFiles.h"
#include "model/StagingTemporaryName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The tests write this setting themselves and later look for it under the same key, so it has to
// be the key that the clearing removes.
const QString bookmarkKey = QStringLiteral("caseRootSecurityScopedBookmark");

QString taskFolderName(const QUuid &taskID)
{
    return taskID.toString(QUuid::WithoutBraces).toLower();
}

QString taskFolder(const StoreFolders &folders, const QUuid &taskID)
{
    return folders.stagingFolder() + QLatin1Char('/') + taskFolderName(taskID);
}

// Downloaded tasks, each with two staged PDFs, in the task file; a case-root bookmark in the defaults.
QList<DeliveryTask> seedRecords(const StoreFolders &folders)
{
    // Three tasks with two PDFs each give six files with six different contents, as the name and
    // the task's number are part of the bytes: the first ends in 判决书.pdf1. A file swapped with
    // another therefore fails its digest check.
    QList<DeliveryTask> tasks;
    for (int second = 1; second <= 3; ++second) {
        DeliveryTask task = makeTask(second, DeliveryTaskStatus::downloaded);
        for (const QString &name : {QStringLiteral("判决书.pdf"), QStringLiteral("传票.pdf")}) {
            const QByteArray bytes = "%PDF-1.7\n" + name.toUtf8() + QByteArray::number(second);
            const QString path = taskFolder(folders, task.id) + QLatin1Char('/') + name;
            writeTestFile(path, bytes);
            task.documents.append(DeliveryDocument{
                .id = QUuid::createUuid(),
                .name = name,
                .sha256 = sha256Hex(bytes),
                .localPath = path});
        }
        tasks.append(task);
    }
    // Written straight to the file, with no store involved, so the records are on disk before the
    // store under test first reads them.
    writeTestFile(folders.taskFile(), DeliveryTask::encodeList(tasks));
    folders.defaults()->setValue(bookmarkKey, QByteArray("bookmark"));
    return tasks;
}

// Every record is there, and every staged PDF a task names holds the bytes it recorded.
void expectEveryRecord(const StoreFolders &folders, const DeliveryStore &store, const QList<DeliveryTask> &seeded,
                       const QByteArray &auditLog)
{
    // Checked first, because with no tasks the loop below would run zero times and pass. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(store.tasks().size(), seeded.size());
    for (const DeliveryTask &task : store.tasks()) {
        ASSERT_EQ(task.documents.size(), 2);
        for (const DeliveryDocument &document : task.documents) {
            ASSERT_TRUE(QFile::exists(*document.localPath)) << document.localPath->toStdString();
            EXPECT_EQ(sha256Hex(readTestFile(*document.localPath)), document.sha256);
        }
    }
    // Compared byte for byte with the log as it was before the clearing, so the restart may
    // neither lose a line nor write the staged documents' lines a second time.
    EXPECT_EQ(readTestFile(folders.auditFile()), auditLog);
    EXPECT_TRUE(folders.defaults()->contains(bookmarkKey));
}

// No record, no staged file and nothing set aside is left.
void expectNoRecord(const StoreFolders &folders, const DeliveryStore &store)
{
    EXPECT_TRUE(store.tasks().isEmpty());
    EXPECT_TRUE(QDir(folders.stagingFolder()).isEmpty());
    EXPECT_TRUE(JSONLAuditStore::decodeLog(readTestFile(folders.auditFile())).isEmpty());
    EXPECT_FALSE(folders.defaults()->contains(bookmarkKey));
    // Hidden entries are listed as well, so data set aside under another name next to the data
    // folder would show up here. The expected order is that of QDir's default sort by name.
    EXPECT_EQ(QDir(folders.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("defaults.ini"), QStringLiteral("泰萨伦")}));
}

} // namespace

// The clearing is stopped, as a kill would stop it, at each of its steps in turn until it runs through;
// each time a new store starts on what it left.
TEST(InterruptedLocalDataTest, ClearingStoppedAtAnyStepRestartsWithEveryRecordOrNone)
{
    // Counted so that the end of the test can tell where the clearing passes from keeping every
    // record to keeping none.
    int restartsWithRecords = 0;
    int restartsWithout = 0;
    // The loop needs no step count. If the clearing has five checkpoints, rounds 1 to 5 each stop
    // at one of them and round 6 runs through, leaves stopped false and ends the loop after its
    // own restart has been checked. Each round seeds new folders, so none starts on what another
    // left.
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE(stop);
        StoreFolders folders;
        const QList<DeliveryTask> seeded = seedRecords(folders);
        bool stopped = false;
        // Declared outside the block because the comparison after the restart needs it. The block
        // itself ends the first store before the second is made, as the killed process would be
        // gone before the next start.
        QByteArray auditLog;
        {
            const auto store = folders.makeStore();
            awaitTask(store->prepareLocalServicesIfNeeded());
            ASSERT_EQ(store->tasks().size(), seeded.size());
            // The start wrote the staged documents' lines: the log holds records too.
            auditLog = readTestFile(folders.auditFile());
            ASSERT_FALSE(JSONLAuditStore::decodeLog(auditLog).isEmpty());
            int step = 0;
            DeliveryStoreTestAccess::setLocalDataClearCheckpoint(*store, [&] {
                // step equals stop just once: with stop at 3, two checkpoints pass, the third
                // throws, and any reached after that would pass again.
                if (++step != stop)
                    return;
                stopped = true;
                throw std::runtime_error("stopped");
            });
            // Nothing here catches the exception from the checkpoint, so the clearing has to deal
            // with it itself; one that got out would fail the test.
            awaitTask(store->clearLocalRecords());
        }

        const auto restarted = folders.makeStore();
        awaitTask(restarted->prepareLocalServicesIfNeeded());
        // The task list picks which full set of checks applies. A half-cleared state fails either
        // way: tasks with a missing file or bookmark fail the first set, an empty list with a file
        // left over fails the second.
        if (restarted->tasks().isEmpty()) {
            expectNoRecord(folders, *restarted);
            ++restartsWithout;
        } else {
            expectEveryRecord(folders, *restarted, seeded, auditLog);
            ++restartsWithRecords;
        }
        if (!stopped)
            break;
    }
    // Only round 1 may keep the records. From the second checkpoint on, the restart has to finish
    // the clearing that was begun.
    EXPECT_EQ(restartsWithRecords, 1); // stopped before its first step
    // At least four rounds must end without records: the one that runs through and three or more
    // that were stopped. This fails if the clearing comes to have too few checkpoints for the loop
    // to mean much.
    EXPECT_GT(restartsWithout, 3);
}

// Clearing on a disk whose flushes are held: the window's thread goes on turning its event loop while the
// set-aside's flush waits, and once the flushes go on every record is gone, as after an unhindered clearing.
TEST(HeldLocalDataFlushTest, TheEventLoopTurnsWhileTheClearingsFlushWaitsAndEveryRecordGoes)
{
    if (const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling); !reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    StoreFolders folders;
    const QString backing = folders.root() + QStringLiteral("/backing");
    ASSERT_TRUE(QDir().mkpath(backing));
    // Declared after folders and before the store, so on leaving the test the store goes first,
    // then the mount, then the folders the mount lies in.
    TestMount disk(TestMount::Kind::stalling, backing, folders.root() + QStringLiteral("/Disk"));
    ASSERT_TRUE(disk.isMounted()) << disk.skipReason().toStdString();
    const QString dataFolder = disk.path() + QStringLiteral("/泰萨伦");
    const QString stagingFolder = dataFolder + QStringLiteral("/DownloadStaging");
    const QString taskFile = dataFolder + QLatin1Char('/') + JSONDeliveryTaskStore::fileName();
    const QString auditFile = dataFolder + QLatin1Char('/') + JSONLAuditStore::fileName();
    // Starts from the usual services and moves the audit log, task file, message cursor and
    // maintenance onto the mounted disk, so that the clearing's writes meet the held flushes. The
    // defaults stay outside it.
    DeliveryStoreServices services = folders.services();
    services.auditStore = std::make_shared<JSONLAuditStore>(auditFile);
    services.taskStore = std::make_shared<JSONDeliveryTaskStore>(taskFile);
    services.messagesCursorStore = std::make_shared<JSONMessagesSyncCursorStore>(
        dataFolder + QStringLiteral("/messages-sync-cursor-v1.json"));
    services.localDataMaintenance = LocalDataMaintenanceService(dataFolder, stagingFolder);

    DeliveryTask task = makeTask(1, DeliveryTaskStatus::downloaded);
    const QByteArray bytes = "%PDF-1.7\n判决书";
    const QString staged = stagingFolder + QLatin1Char('/') + taskFolderName(task.id) + QStringLiteral("/判决书.pdf");
    writeTestFile(staged, bytes);
    task.documents.append(DeliveryDocument{
        .id = QUuid::createUuid(), .name = QStringLiteral("判决书.pdf"), .sha256 = sha256Hex(bytes), .localPath = staged});
    writeTestFile(taskFile, DeliveryTask::encodeList({task}));
    folders.defaults()->setValue(bookmarkKey, QByteArray("bookmark"));
    // The store is given no tasks, so the one counted below can only have come from the task file
    // on the disk.
    const auto store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, services, true);
    // The start is finished before the flushes are held, so the wait below concerns the clearing
    // alone.
    awaitTask(store->prepareLocalServicesIfNeeded());
    ASSERT_EQ(store->tasks().size(), 1);

    // Handed over as a function, not as a task already begun, so the helper decides when the
    // clearing starts.
    awaitWithFlushesHeld<void>(disk, [&store] { return store->clearLocalRecords(); });

    EXPECT_EQ(store->localDataMaintenanceMessage(),
              QStringLiteral("本机任务、暂存副本、审计记录、短信游标和案件目录授权已清除；案件目录中的归档文书及系统日历未改动。"));
    EXPECT_FALSE(store->isManagingLocalData());
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_FALSE(folders.defaults()->contains(bookmarkKey));
    // Only the data folder may be left on the disk: the folder set aside during the clearing has
    // to be gone too, even if hidden.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("泰萨伦")});
    // Read from the disk, not from the store: the task file still has to be there and decode to an
    // empty list.
    EXPECT_TRUE(DeliveryTask::decodeList(readTestFile(taskFile)).isEmpty());
    EXPECT_TRUE(JSONLAuditStore::decodeLog(readTestFile(auditFile)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(staged));
}

struct TemporaryRow {
    const char *name;
    QString relativePath; // below the staging folder; "<task>" is a task's folder
    bool removed;
};

// The first two rows are names that a killed download or merge leaves in a task's folder. Each row
// after them departs from that in its name or its place, such as letter case, extension, a deeper
// folder or a folder not named for a task, and has to stay.
const TemporaryRow temporaryRows[] = {
    {"killedDownload", QStringLiteral("<task>/") + StagingTemporaryName::forDownload(), true},
    {"killedMerge", QStringLiteral("<task>/") + StagingTemporaryName::forMerge(), true},
    {"userFileWithMergePrefix", QStringLiteral("<task>/.pdf-merge-notes.pdf"), false},
    {"lowerCaseIdentifier", QStringLiteral("<task>/") + StagingTemporaryName::forDownload().toLower(), false},
    {"otherExtension", QStringLiteral("<task>/") + StagingTemporaryName::forMerge().chopped(4) + QStringLiteral(".tmp"),
     false},
    {"stagedDocument", QStringLiteral("<task>/判决书.pdf"), false},
    {"deeperInTaskFolder", QStringLiteral("<task>/nested/") + StagingTemporaryName::forDownload(), false},
    {"folderNotNamedForATask", QStringLiteral("notes/") + StagingTemporaryName::forDownload(), false},
    {"stagingFolderItself", StagingTemporaryName::forMerge(), false},
};

class StagingTemporaryTest : public testing::TestWithParam<TemporaryRow> {};

TEST_P(StagingTemporaryTest, NextStartRemovesOnlyTheTemporariesOfKilledRuns)
{
    StoreFolders folders;
    const QList<DeliveryTask> seeded = seedRecords(folders);
    const QString relativePath = GetParam().relativePath;
    // Puts the first seeded task's folder name in for the marker; rows without the marker keep
    // their path. replace() changes the string it is called on, hence the copy of the const path.
    const QString path = folders.stagingFolder() + QLatin1Char('/')
                         + QString(relativePath).replace(QStringLiteral("<task>"), taskFolderName(seeded.first().id));
    writeTestFile(path, "%PDF-1.7\nwhole copy");

    const auto store = folders.makeStore();
    awaitTask(store->prepareLocalServicesIfNeeded());
    // For a row with removed set the file must be gone, for the others it must still be there.
    EXPECT_EQ(QFile::exists(path), !GetParam().removed);
    EXPECT_EQ(store->tasks().size(), seeded.size());
    // Only existence is checked: the stagedDocument row has just overwritten one of these files,
    // so its recorded digest no longer fits.
    for (const DeliveryDocument &document : seeded.first().documents)
        EXPECT_TRUE(QFile::exists(*document.localPath));
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Rows, StagingTemporaryTest, testing::ValuesIn(temporaryRows),
                         [](const testing::TestParamInfo<TemporaryRow> &info) { return info.param.name; });

TEST(StagingTemporaryTest, StartKeepsTheTemporaryOfADownloadUnderWay)
{
    StoreFolders folders;
    const QList<DeliveryTask> seeded = seedRecords(folders);
    const QString path = taskFolder(folders, seeded.first().id) + QLatin1Char('/') + StagingTemporaryName::forDownload();
    writeTestFile(path, "%PDF-1.7\nbeing written");

    const auto store = folders.makeStore();
    // Set before the start, since the start is what removes temporaries. The killedDownload row
    // has the same kind of file in the same folder and loses it, so the active task's ID is what
    // makes the difference here.
    DeliveryStoreTestAccess::setActiveDownloadTaskID(*store, seeded.first().id);
    awaitTask(store->prepareLocalServicesIfNeeded());
    EXPECT_TRUE(QFile::exists(path));
}

struct StoreTemporaryRow {
    const char *name;
    QString fileName; // in the data folder
    bool removed;
    // A folder of that name, holding a file.
    bool folder = false;
};

// The cursor store supplies its own temporary name, while the other three stores pass a prefix to
// a shared function. The rows that stay show that name, place and type all count: a folder under
// the right name, a suffix added to it, a prefix of no store, and a staging name that would be
// removed in a task's folder but not here.
const StoreTemporaryRow storeTemporaryRows[] = {
    {"killedCursorSave", JSONMessagesSyncCursorStore::temporaryName(), true},
    {"killedTaskFileSave", LocalStoreFiles::temporaryName(JSONDeliveryTaskStore::temporaryPrefix()), true},
    {"killedBindingsSave", LocalStoreFiles::temporaryName(JSONCaseDirectoryBindingStore::temporaryPrefix()), true},
    {"killedIndexCacheSave", LocalStoreFiles::temporaryName(CaseDirectoryIndexCache::temporaryPrefix()), true},
    {"folderAtTheCursorTemporaryName", JSONMessagesSyncCursorStore::temporaryName(), false, true},
    {"userFileNamedLikeTheCursorTemporary", JSONMessagesSyncCursorStore::temporaryName() + QStringLiteral(".bak"), false},
    {"otherStoresPrefix", LocalStoreFiles::temporaryName(QStringLiteral("notes")), false},
    {"stagingTemporaryName", StagingTemporaryName::forDownload(), false},
};

class StoreTemporaryTest : public testing::TestWithParam<StoreTemporaryRow> {};

TEST_P(StoreTemporaryTest, NextStartRemovesOnlyTheSaveTemporariesOfKilledRuns)
{
    StoreFolders folders;
    const QList<DeliveryTask> seeded = seedRecords(folders);
    const QString path = folders.dataFolder() + QLatin1Char('/') + GetParam().fileName;
    // The text breaks off in the middle of a key, like a save killed while writing. For the folder
    // row it goes into a file inside, which makes the path itself a folder.
    writeTestFile(GetParam().folder ? path + QStringLiteral("/kept") : path, "{\"messageID\": 9, \"recei");

    const auto store = folders.makeStore();
    awaitTask(store->prepareLocalServicesIfNeeded());
    // QFileInfo::exists is true for files and folders alike, so one check serves every row.
    EXPECT_EQ(QFileInfo::exists(path), !GetParam().removed);
    EXPECT_EQ(store->tasks().size(), seeded.size());
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreTemporaryTest, testing::ValuesIn(storeTemporaryRows),
                         [](const testing::TestParamInfo<StoreTemporaryRow> &info) { return info.param.name; });
