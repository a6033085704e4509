/*
 * Checks that the maintenance service deletes staging folders and the whole data folder without
 * ever reaching through a link or outside the expected root. The fixture lays out a data folder, a
 * place for staging and an outside folder in one temporary directory; tests plant files and links
 * there, call the service, and then look at what is left on disk. Clearing everything takes two
 * calls in order, setAllLocalDataAside and then removeSetAsideLocalData, after which
 * recreateApplicationSupportRoot can make the folder again. Refusals are checked by their error
 * case, and the outside files serve as proof that nothing was followed.
 */
#include "model/LocalDataMaintenanceError.h"
#include "model/LocalDataMaintenanceService.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Case = LocalDataMaintenanceError::Case;

const QString dataName = QStringLiteral("泰萨伦");

// Comparing the message with that of a newly built error pins that the text depends on the case
// alone. Exceptions of another type pass through and fail the calling test.
void expectRefusal(const std::function<void()> &operation, Case expected)
{
    try {
        operation();
        ADD_FAILURE() << "the operation was not refused";
    } catch (const LocalDataMaintenanceError &error) {
        EXPECT_EQ(error.errorCase(), expected);
        EXPECT_EQ(error.message(), LocalDataMaintenanceError(expected).message());
    }
}

bool exists(const QString &path)
{
    return PosixFiles::status(path).has_value();
}

// The path must exist, because the status is dereferenced without a check.
quint32 modeOf(const QString &path)
{
    return PosixFiles::status(path)->mode;
}

// A data folder with staging folders for two tasks and a file of its own.
class LocalDataFolder : public testing::Test
{
protected:
    // Creates the data folder and the outside folder by writing a file into each. The staging
    // folder and the set-aside folder are just named, so tests can start from their absence.
    void SetUp() override
    {
        ASSERT_TRUE(m_temporary.isValid());
        root = m_temporary.path() + QLatin1Char('/') + dataName;
        staging = root + QStringLiteral("/DownloadStaging");
        outside = m_temporary.path() + QStringLiteral("/outside");
        setAside = m_temporary.path() + QStringLiteral("/.泰萨伦.clearing");
        writeTestFile(root + QStringLiteral("/delivery-tasks-v1.json"), "[]");
        writeTestFile(outside + QStringLiteral("/keep.pdf"), "keep");
    }

    // Must give the folder name the service derives from an ID, lower case without braces;
    // otherwise a removal would find nothing and the tests would miss their target.
    QString taskFolder(const QUuid &id) const { return staging + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toLower(); }

    // Builds a new service for each call, so whatever a later call knows about an earlier one has
    // to come from the disk.
    LocalDataMaintenanceService service() const { return LocalDataMaintenanceService(root, staging); }

    QTemporaryDir m_temporary;
    QString root;
    QString staging;
    QString outside;
    QString setAside;
};

} // namespace

TEST_F(LocalDataFolder, RemovesStagingFoldersAndCountsVisibleFilesOnly)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    const QUuid neverStaged = QUuid::createUuid();
    // The visible files add up to 5 + 3 + 7 = 15 bytes in three files. The dot file and the file
    // below the dot folder are left out of the totals, yet go away with their task folder.
    writeTestFile(taskFolder(first) + QStringLiteral("/a.pdf"), "12345");
    writeTestFile(taskFolder(first) + QStringLiteral("/nested/b.pdf"), "123");
    writeTestFile(taskFolder(first) + QStringLiteral("/.partial"), "ignored in the totals");
    writeTestFile(taskFolder(first) + QStringLiteral("/.hidden/c.pdf"), "not visited");
    writeTestFile(taskFolder(second) + QStringLiteral("/d.pdf"), "1234567");
    const QUuid untouched = QUuid::createUuid();
    writeTestFile(taskFolder(untouched) + QStringLiteral("/e.pdf"), "e");

    // An ID that has no folder is skipped without an error and isn't counted, which gives 2
    // removed folders for 3 IDs.
    const StagingDirectoryRemovalSummary summary = service().removeStagingDirectories({first, second, neverStaged});

    EXPECT_EQ(summary, (StagingDirectoryRemovalSummary{.removedDirectoryCount = 2, .fileCount = 3, .byteCount = 15}));
    EXPECT_FALSE(exists(taskFolder(first)));
    EXPECT_FALSE(exists(taskFolder(second)));
    EXPECT_TRUE(exists(taskFolder(untouched) + QStringLiteral("/e.pdf")));
    EXPECT_EQ(service().removeStagingDirectories({}), StagingDirectoryRemovalSummary{});
}

TEST_F(LocalDataFolder, MissingStagingRootRemovesNothing)
{
    EXPECT_EQ(service().removeStagingDirectories({QUuid::createUuid()}), StagingDirectoryRemovalSummary{});
}

TEST_F(LocalDataFolder, LinkInsideATaskFolderStopsWithoutFollowingIt)
{
    const QUuid clean = QUuid::createUuid();
    const QUuid linked = QUuid::createUuid();
    writeTestFile(taskFolder(linked) + QStringLiteral("/a.pdf"), "a");
    ASSERT_TRUE(QFile::link(outside, taskFolder(linked) + QStringLiteral("/escape")));
    writeTestFile(taskFolder(clean) + QStringLiteral("/b.pdf"), "b");

    // The visible link is found before anything is deleted, so a.pdf next to it is still there
    // after the refusal. The other task's folder wasn't asked for and has to stay.
    expectRefusal([&] { service().removeStagingDirectories({linked}); }, Case::unsafeStagingDirectory);
    EXPECT_TRUE(exists(taskFolder(linked) + QStringLiteral("/a.pdf")));
    EXPECT_EQ(readTestFile(outside + QStringLiteral("/keep.pdf")), QByteArray("keep"));
    EXPECT_TRUE(exists(taskFolder(clean)));
}

TEST_F(LocalDataFolder, HiddenLinkIsRemovedAsALinkOnly)
{
    const QUuid task = QUuid::createUuid();
    writeTestFile(taskFolder(task) + QStringLiteral("/a.pdf"), "a");
    ASSERT_TRUE(QFile::link(outside, taskFolder(task) + QStringLiteral("/.escape")));

    // Unlike a visible link, a hidden one doesn't cause a refusal. The removal deletes the link
    // itself and leaves its target, and the count covers a.pdf alone.
    EXPECT_EQ(service().removeStagingDirectories({task}).fileCount, 1);
    EXPECT_FALSE(exists(taskFolder(task)));
    EXPECT_EQ(readTestFile(outside + QStringLiteral("/keep.pdf")), QByteArray("keep"));
}

struct PlantedLinkRow {
    const char *name;
    // Where the link goes, relative to the data folder's parent; it points at the outside folder.
    const char *linkPath;
    // Also relative to the data folder's parent. It is the path handed to the service, and the
    // link lies on it or, in the taskFolder row, just below it.
    const char *stagingRoot;
};

// Together the rows put the link at each level of the path that leads to the task: the data
// folder, a folder between, the staging folder and the task's own folder. TASK is replaced with
// the random ID when the test runs.
const PlantedLinkRow plantedLinkRows[] = {
    {.name = "taskFolder", .linkPath = "泰萨伦/DownloadStaging/TASK", .stagingRoot = "泰萨伦/DownloadStaging"},
    {.name = "stagingRoot", .linkPath = "泰萨伦/DownloadStaging", .stagingRoot = "泰萨伦/DownloadStaging"},
    {.name = "folderBetween", .linkPath = "泰萨伦/cache", .stagingRoot = "泰萨伦/cache/DownloadStaging"},
    {.name = "dataRoot", .linkPath = "泰萨伦", .stagingRoot = "泰萨伦/DownloadStaging"},
};

class PlantedLinkTest : public LocalDataFolder, public testing::WithParamInterface<PlantedLinkRow> {};

TEST_P(PlantedLinkTest, RefusesAndDeletesNothingOutside)
{
    const PlantedLinkRow &row = GetParam();
    const QUuid task = QUuid::createUuid();
    const QString taskName = task.toString(QUuid::WithoutBraces).toLower();
    // The outside folder looks like a staging folder holding the task, so following the link would delete.
    writeTestFile(outside + QLatin1Char('/') + taskName + QStringLiteral("/a.pdf"), "outside");
    // Where a followed link would end up depends on the row. With the staging folder linked, the
    // task is looked for directly in outside; with the data folder or the folder between linked,
    // it is looked for in outside/DownloadStaging. Both places hold a file, so no row passes
    // merely because nothing was there to delete.
    writeTestFile(outside + QStringLiteral("/DownloadStaging/") + taskName + QStringLiteral("/a.pdf"), "outside");
    // The fixture has already made a real data folder, which must go before a link can take its
    // name.
    if (QString::fromUtf8(row.linkPath) == dataName) {
        ASSERT_TRUE(QDir(root).removeRecursively());
    }
    const QString link = m_temporary.path() + QLatin1Char('/')
                         + QString::fromUtf8(row.linkPath).replace(QStringLiteral("TASK"), taskName);
    // A link can't be created in a missing folder, and the staging or data folder above it may not
    // exist yet.
    QDir().mkpath(QFileInfo(link).path());
    ASSERT_TRUE(QFile::link(outside, link));

    const LocalDataMaintenanceService maintenance(root, m_temporary.path() + QLatin1Char('/')
                                                            + QString::fromUtf8(row.stagingRoot));
    expectRefusal([&] { maintenance.removeStagingDirectories({task}); }, Case::unsafeStagingDirectory);
    EXPECT_EQ(readTestFile(outside + QLatin1Char('/') + taskName + QStringLiteral("/a.pdf")), QByteArray("outside"));
    EXPECT_EQ(readTestFile(outside + QStringLiteral("/DownloadStaging/") + taskName + QStringLiteral("/a.pdf")),
              QByteArray("outside"));
    EXPECT_EQ(readTestFile(outside + QStringLiteral("/keep.pdf")), QByteArray("keep"));
}

INSTANTIATE_TEST_SUITE_P(Rows, PlantedLinkTest, testing::ValuesIn(plantedLinkRows),
                         [](const testing::TestParamInfo<PlantedLinkRow> &info) { return info.param.name; });

TEST_F(LocalDataFolder, StagingRootOutsideTheDataFolderIsRefused)
{
    const QUuid task = QUuid::createUuid();
    writeTestFile(outside + QLatin1Char('/') + task.toString(QUuid::WithoutBraces).toLower() + QStringLiteral("/a.pdf"),
                  "a");
    // No link is involved here. The staging root is a real folder holding the task, and its place
    // outside the data folder is the sole reason to refuse.
    const LocalDataMaintenanceService maintenance(root, outside);
    EXPECT_FALSE(maintenance.isSafeStagingRoot());
    expectRefusal([&] { maintenance.removeStagingDirectories({task}); }, Case::unsafeStagingDirectory);
    EXPECT_TRUE(exists(outside + QLatin1Char('/') + task.toString(QUuid::WithoutBraces).toLower()));
    // A sibling whose name merely begins with the data folder's is outside too.
    EXPECT_FALSE(LocalDataMaintenanceService::isPath(root + QStringLiteral("x/a"), root));
    // Dot-dot parts are resolved before comparing: /a/../b ends up inside the root, while
    // /../outside ends up beside it although the text begins with the root's path.
    EXPECT_TRUE(LocalDataMaintenanceService::isPath(root + QStringLiteral("/a/../b"), root));
    EXPECT_FALSE(LocalDataMaintenanceService::isPath(root + QStringLiteral("/../outside"), root));
}

TEST_F(LocalDataFolder, RemovesTheWholeDataFolderWithoutFollowingLinksInside)
{
    writeTestFile(staging + QStringLiteral("/task/a.pdf"), "a");
    // One link leads to a folder and the next to a file, so the removal meets both kinds at
    // different depths.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/escape")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.pdf"), staging + QStringLiteral("/task/keep.pdf")));

    // Left aside by an earlier clearing that could not remove it.
    writeTestFile(setAside + QStringLiteral("/delivery-tasks-v1.json"), "[]");

    // Setting aside has to work although an older set-aside folder occupies the name. The data is
    // then gone from its usual place but still on disk, and hasSetAsideLocalData reports it until
    // the second step removes it.
    service().setAllLocalDataAside();
    EXPECT_FALSE(exists(root));
    EXPECT_TRUE(service().hasSetAsideLocalData());
    EXPECT_TRUE(exists(setAside + QStringLiteral("/DownloadStaging/task/a.pdf")));
    service().removeSetAsideLocalData();
    EXPECT_FALSE(exists(setAside));
    EXPECT_FALSE(service().hasSetAsideLocalData());
    EXPECT_EQ(readTestFile(outside + QStringLiteral("/keep.pdf")), QByteArray("keep"));
    // Nothing there is nothing to do.
    service().setAllLocalDataAside();
    service().removeSetAsideLocalData();
    EXPECT_FALSE(exists(setAside));
}

TEST_F(LocalDataFolder, DataFolderThatIsALinkIsNotRemoved)
{
    // The target's last path part is the expected data folder name too, so a refusal can't be put
    // down to the name.
    const QString real = m_temporary.path() + QStringLiteral("/real/") + dataName;
    writeTestFile(real + QStringLiteral("/delivery-tasks-v1.json"), "[]");
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(QFile::link(real, root));

    expectRefusal([&] { service().setAllLocalDataAside(); }, Case::unsafeApplicationSupportRoot);
    EXPECT_TRUE(exists(real + QStringLiteral("/delivery-tasks-v1.json")));
    EXPECT_FALSE(exists(setAside));
    EXPECT_TRUE(LocalDataMaintenanceService::isSymbolicLink(root));
    // Recreating refuses the link too, leaving the target's mode alone.
    QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The error here comes from the file system layer, not from the maintenance checks as above.
    // The mode 0705 set on the target would read 0700 if the call had followed the link and
    // tightened it.
    EXPECT_THROW(service().recreateApplicationSupportRoot(), FileSystemError);
    EXPECT_EQ(modeOf(real), 0705u);
}

struct RootRow {
    const char *name;
    const char *root; // relative to the temporary folder, or absolute when it begins with "/"
};

// The last part of the path must be exactly the data folder's name, with no suffix. The dot-dot
// row resolves to the temporary folder itself, so judging the unresolved text would be wrong. The
// last row has the right name but sits directly below the file system root, which is refused as
// well.
const RootRow refusedRoots[] = {
    {.name = "nameWithSuffix", .root = "泰萨伦-old"},
    {.name = "otherName", .root = "Documents"},
    {.name = "dotDotLeavesTheFolder", .root = "泰萨伦/.."},
    {.name = "directlyBelowFileSystemRoot", .root = "/泰萨伦"},
};

class RefusedRootTest : public LocalDataFolder, public testing::WithParamInterface<RootRow> {};

// The folders in the suffix and other-name rows don't exist, yet the calls are refused instead of
// finding nothing to do. The decision therefore rests on the path, before the state of the disk
// matters.
TEST_P(RefusedRootTest, RefusesRemovalAndRecreation)
{
    const QString given = QString::fromUtf8(GetParam().root);
    // An absolute row is used as it stands; others are placed in the temporary folder.
    const QString refused = given.startsWith(QLatin1Char('/')) ? given : m_temporary.path() + QLatin1Char('/') + given;
    const LocalDataMaintenanceService maintenance(refused, refused + QStringLiteral("/DownloadStaging"));
    EXPECT_FALSE(maintenance.isExpectedApplicationSupportRoot(refused));
    expectRefusal([&] { maintenance.setAllLocalDataAside(); }, Case::unsafeApplicationSupportRoot);
    expectRefusal([&] { maintenance.removeSetAsideLocalData(); }, Case::unsafeApplicationSupportRoot);
    expectRefusal([&] { maintenance.recreateApplicationSupportRoot(); }, Case::unsafeApplicationSupportRoot);
    EXPECT_TRUE(exists(root + QStringLiteral("/delivery-tasks-v1.json")));
    EXPECT_EQ(readTestFile(outside + QStringLiteral("/keep.pdf")), QByteArray("keep"));
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedRootTest, testing::ValuesIn(refusedRoots),
                         [](const testing::TestParamInfo<RootRow> &info) { return info.param.name; });

TEST_F(LocalDataFolder, RecreatesAnEmptyPrivateFolder)
{
    service().setAllLocalDataAside();
    service().recreateApplicationSupportRoot();
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_TRUE(QDir(root).isEmpty());

    // Opens the existing folder up to mode 0755. Calling recreate on a folder that is already
    // there isn't an error and brings the mode back to 0700.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    service().recreateApplicationSupportRoot();
    EXPECT_EQ(modeOf(root), 0700u);
}

TEST(LocalDataMaintenanceServiceTest, DefaultRootIsTheDataFolderUnderTheUsersDataLocation)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/泰萨伦");
    EXPECT_EQ(LocalDataMaintenanceService::defaultApplicationSupportRoot(), expected);
    // This instance points at the real user's data location, so the test asks questions of it and
    // calls nothing that moves, removes or creates.
    const LocalDataMaintenanceService live;
    EXPECT_EQ(live.stagingRoot(), expected + QStringLiteral("/DownloadStaging"));
    // A trailing slash doesn't keep the path from being recognised.
    EXPECT_TRUE(live.isExpectedApplicationSupportRoot(expected + QStringLiteral("/")));
    EXPECT_TRUE(live.isSafeStagingRoot());
    // A missing path is an error, not a plain "no", so callers must handle absence themselves.
    EXPECT_THROW(LocalDataMaintenanceService::isSymbolicLink(expected + QStringLiteral("/missing")), FileSystemError);
}
