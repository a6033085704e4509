/*
 * Stores lists of case directory bindings in a JSON file or in memory and checks what survives
 * loading, saving, merging and failures. The file tests build a store on a path inside a temporary
 * folder, wait for each task with awaitTask, then inspect the list as well as the bytes, modes and
 * entries on disk. Saving writes a temporary file and renames it over the old one, so the failure
 * tests look at both the target and the leftovers. Loading may itself create the file and its
 * folder.
 */
#include "model/DecodingError.h"
#include "model/InMemoryCaseDirectoryBindingStore.h"
#include "model/JSONCaseDirectoryBindingStore.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include "common/TestSupport.h"
#include "common/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The folder name is the last path segment, so a path ending in a slash would give an empty one.
// The time is built in UTC so that the stored text does not depend on the machine's time zone.
CaseDirectoryBinding binding(const QString &path, qint64 confirmedAt, const QString &caseNumber, const QString &party)
{
    return CaseDirectoryBinding{.directoryPath = path,
                                .folderName = path.section(QLatin1Char('/'), -1),
                                .caseNumbers = {caseNumber},
                                .partyNames = {party},
                                .confirmedAt = QDateTime::fromSecsSinceEpoch(confirmedAt, QTimeZone::utc())};
}

QStringList entriesOf(const QString &folder)
{
    // Hidden entries are included because the temporary files begin with a dot; without them a
    // leftover would go unnoticed. Sorting by name makes the list comparable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class BindingStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temporary.isValid());
        // Only the path is set here. The folder does not exist yet, so the first-load test also
        // proves that the store creates it.
        folder = m_temporary.path() + QStringLiteral("/泰萨伦");
        path = folder + QStringLiteral("/case-directory-bindings-v1.json");
    }

    QTemporaryDir m_temporary;
    QString folder;
    QString path;
    // The two bindings differ in path, number, party and time, so a mix-up between them shows in a
    // comparison.
    const CaseDirectoryBinding zhang = binding(QStringLiteral("/cases/张三诉李四"), 1'700'000'000,
                                               QStringLiteral("（2024）京0105民初123号"), QStringLiteral("张三"));
    const CaseDirectoryBinding wang = binding(QStringLiteral("/cases/王五"), 1'700'000'500,
                                              QStringLiteral("（2024）京0105民初456号"), QStringLiteral("王五"));
};

} // namespace

TEST_F(BindingStoreTest, FirstLoadCreatesAnEmptyPrivateFile)
{
    JSONCaseDirectoryBindingStore store(path);
    // Loading a missing file is not an error: it returns an empty list and writes "[]" to disk,
    // which the next checks rely on.
    EXPECT_TRUE(awaitTask(store.loadBindings()).isEmpty());
    EXPECT_EQ(readTestFile(path), QByteArray("[]"));
    EXPECT_EQ(PosixFiles::status(folder)->mode, 0700u);
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
    // A single entry shows that creating the file left no temporary behind.
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("case-directory-bindings-v1.json")});
}

TEST_F(BindingStoreTest, ZeroByteFileIsAnEmptyListAndStaysAsItIs)
{
    writeTestFile(path, "");
    JSONCaseDirectoryBindingStore store(path);
    EXPECT_TRUE(awaitTask(store.loadBindings()).isEmpty());
    // A missing file is filled with "[]", but an existing empty one is left alone, so loading does
    // not write here.
    EXPECT_EQ(PosixFiles::status(path)->size, 0);
}

TEST_F(BindingStoreTest, SavesSortedByPathAndTightensTheFolder)
{
    QDir().mkpath(folder);
    // This gives mode 0705, open to others, so the 0700 below must come from saving and not from
    // the folder's creation.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther);
    JSONCaseDirectoryBindingStore store(path);
    awaitTask(store.saveBindings({zhang, wang}));

    EXPECT_EQ(PosixFiles::status(folder)->mode, 0700u);
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("case-directory-bindings-v1.json")});
    const QByteArray written = readTestFile(path);
    EXPECT_TRUE(written.contains('\n')) << "the file is indented";
    const QJsonArray array = QJsonDocument::fromJson(written).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array.at(0).toObject().keys(),
              (QStringList{QStringLiteral("caseNumbers"), QStringLiteral("confirmedAt"), QStringLiteral("directoryPath"),
                           QStringLiteral("folderName"), QStringLiteral("partyNames")}));
    // The time 1,700,000,000 is written as ISO 8601 text in UTC, in whole seconds and with a
    // closing Z.
    EXPECT_EQ(array.at(0).toObject().value(QStringLiteral("confirmedAt")).toString(),
              QStringLiteral("2023-11-14T22:13:20Z"));
    // "张" (U+5F20) sorts before "王" (U+738B).
    EXPECT_EQ(awaitTask(store.loadBindings()), (QList<CaseDirectoryBinding>{zhang, wang}));
}

// The emoji is U+1F600, stored in UTF-16 as a pair beginning with D83D. Comparing UTF-16 units
// would put it before U+FFFD, while comparing code points puts it after.
TEST(BindingSortTest, ComparesCodePointsOfTheComposedForm)
{
    CaseDirectoryBinding replacement;
    replacement.directoryPath = QStringLiteral("/a/\uFFFD");
    CaseDirectoryBinding emoji;
    emoji.directoryPath = QString::fromUcs4(U"/a/\U0001F600");
    CaseDirectoryBinding decomposed;
    // Here e and a combining accent compose to U+00E9, so this path and the composed one have
    // equal sort keys. Without composing, the plain e (U+0065) would sort first.
    decomposed.directoryPath = QStringLiteral("/a/e\u0301");
    CaseDirectoryBinding composed;
    composed.directoryPath = QStringLiteral("/a/\u00E9");
    composed.folderName = QStringLiteral("second");
    // The two equal keys keep their input order, composed before decomposed, so the sort must be
    // stable.
    EXPECT_EQ(JSONCaseDirectoryBindingStore::sortedByPath({emoji, composed, replacement, decomposed}),
              (QList<CaseDirectoryBinding>{composed, decomposed, replacement, emoji}));
}

// Paths are compared as written: a trailing slash makes a different binding, and nothing is
// normalised before the lookup.
TEST_F(BindingStoreTest, UpsertMergesTheSamePathAndAppendsAnotherSpelling)
{
    JSONCaseDirectoryBindingStore store(path);
    awaitTask(store.saveBindings({zhang}));
    const CaseDirectoryBinding newer = binding(zhang.directoryPath, 1'800'000'000,
                                               QStringLiteral("（2024）京0105民初789号"), QStringLiteral("李四"));
    awaitTask(store.upsertBinding(newer));
    CaseDirectoryBinding trailingSlash = wang;
    // Only the path changes, so the folder name stays 王五 and the last comparison can tell this
    // record from the merged one.
    trailingSlash.directoryPath = zhang.directoryPath + QLatin1Char('/');
    awaitTask(store.upsertBinding(trailingSlash));

    const QList<CaseDirectoryBinding> loaded = awaitTask(store.loadBindings());
    ASSERT_EQ(loaded.size(), 2);
    // The merge keeps the stored party and adds the new one after it, so the argument order of
    // merged matters.
    EXPECT_EQ(loaded.at(0), zhang.merged(newer));
    EXPECT_EQ(loaded.at(0).partyNames, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(loaded.at(1), trailingSlash);
}

// The JSON is well formed, but the record lacks the other fields, so the failure comes from
// decoding and not from parsing.
TEST_F(BindingStoreTest, DamagedFileFailsLoadAndUpsertWithoutChangingIt)
{
    writeTestFile(path, R"([{"directoryPath": "/cases/a"}])");
    JSONCaseDirectoryBindingStore store(path);
    EXPECT_THROW(awaitTask(store.loadBindings()), DecodingError);
    // An upsert has to read the list before it writes. Treating the unreadable file as empty would
    // overwrite it with the single new binding.
    EXPECT_THROW(awaitTask(store.upsertBinding(wang)), DecodingError);
    EXPECT_EQ(readTestFile(path), QByteArray(R"([{"directoryPath": "/cases/a"}])"));
}

TEST_F(BindingStoreTest, FailedRenameLeavesNoTemporaryBehind)
{
    // A folder in the file's place makes the final rename fail after the temporary was written.
    writeTestFile(path + QStringLiteral("/inside"), "kept");
    JSONCaseDirectoryBindingStore store(path);
    // A file cannot be renamed over a folder. The error must reach the caller, and the temporary
    // must be removed on the way out.
    EXPECT_THROW(awaitTask(store.saveBindings({wang})), FileSystemError);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("case-directory-bindings-v1.json")});
    EXPECT_EQ(readTestFile(path + QStringLiteral("/inside")), QByteArray("kept"));
}

TEST_F(BindingStoreTest, CrashBeforeTheRenameLeavesTheOldFile)
{
    JSONCaseDirectoryBindingStore store(path);
    awaitTask(store.saveBindings({zhang}));
    const QByteArray before = readTestFile(path);
    // What a crash between the temporary write and the rename leaves behind.
    writeTestFile(folder + QStringLiteral("/.case-directory-bindings-0A1B2C3D-0000-4000-8000-000000000000.tmp"), "[{\"dire");
    // The half-written temporary is neither read nor taken for the real file, so the last
    // completed save still counts.
    EXPECT_EQ(awaitTask(store.loadBindings()), QList<CaseDirectoryBinding>{zhang});
    EXPECT_EQ(readTestFile(path), before);
    // The leftover must not block later saves either.
    awaitTask(store.saveBindings({zhang, wang}));
    EXPECT_EQ(awaitTask(store.loadBindings()), (QList<CaseDirectoryBinding>{zhang, wang}));
}

// Loading refuses a symbolic link instead of following it, even though the target holds a valid
// empty list.
TEST_F(BindingStoreTest, LinkedFileIsNotReadOrWrittenThrough)
{
    const QString outside = m_temporary.path() + QStringLiteral("/outside.json");
    writeTestFile(outside, "[]");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(outside, path));
    JSONCaseDirectoryBindingStore store(path);
    EXPECT_THROW(awaitTask(store.loadBindings()), FileSystemError);
    // Saving replaces the link itself; the file it pointed to is untouched.
    awaitTask(store.saveBindings({wang}));
    EXPECT_EQ(readTestFile(outside), QByteArray("[]"));
    // After the save the path is a regular file, so the load that failed before now succeeds.
    EXPECT_EQ(awaitTask(store.loadBindings()), QList<CaseDirectoryBinding>{wang});
}

TEST_F(BindingStoreTest, InMemoryStoreKeepsUpsertOrderForOneLaunch)
{
    // This store keeps insertion order, whereas the file store sorts by path and would put 张三诉李四
    // before 王五.
    InMemoryCaseDirectoryBindingStore store;
    awaitTask(store.upsertBinding(wang));
    awaitTask(store.upsertBinding(zhang));
    const CaseDirectoryBinding newer = binding(wang.directoryPath, 1'800'000'000, wang.caseNumbers.first(),
                                               QStringLiteral("赵六"));
    awaitTask(store.upsertBinding(newer));
    // The merged binding stays in first place; an upsert of a known path does not move it to the
    // end.
    EXPECT_EQ(awaitTask(store.loadBindings()), (QList<CaseDirectoryBinding>{wang.merged(newer), zhang}));
    // Saving replaces the whole list, so the binding that is not passed is gone.
    awaitTask(store.saveBindings({zhang}));
    EXPECT_EQ(awaitTask(store.loadBindings()), QList<CaseDirectoryBinding>{zhang});
    // Loading does not consume what it returns.
    EXPECT_EQ(awaitTask(store.loadBindings()), QList<CaseDirectoryBinding>{zhang});
    // A new store starts empty, which shows that instances share no bindings.
    EXPECT_TRUE(awaitTask(InMemoryCaseDirectoryBindingStore().loadBindings()).isEmpty());
}

// Only paths are compared. Nothing is loaded or saved, because that would touch the real data
// folder of the user running the tests.
TEST(BindingStoreDefaultTest, LivesInTheDataFolder)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/泰萨伦/case-directory-bindings-v1.json");
    EXPECT_EQ(JSONCaseDirectoryBindingStore::defaultFileURL(), expected);
    EXPECT_EQ(JSONCaseDirectoryBindingStore().fileURL(), expected);
}
