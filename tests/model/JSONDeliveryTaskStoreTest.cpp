/*
 * Runs JSONDeliveryTaskStore against real files in a temporary directory and looks at the bytes,
 * names and permission bits it leaves. A save goes through a temporary file and a rename. A load
 * gives the list or fails in one of two ways: content that cannot be decoded raises
 * DeliveryTaskStoreError after the file was moved aside, while a path that cannot be read as a
 * plain file raises FileSystemError and stays in place. The fixture names folder and path but
 * creates neither, so a test that needs something there first makes it itself.
 */
#include "model/DecodingError.h"
#include "model/DeliveryTaskStoreError.h"
#include "model/JSONDeliveryTaskStore.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include "common/TestSupport.h"
#include "common/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Time and case number follow from messageID: 2 gives second 1'715'000'002 and “（2024）京0105民初2号”.
// The id is random, so two calls with the same number still give different tasks; keep the
// returned object for comparing.
DeliveryTask task(qint64 messageID, DeliveryTaskStatus status = DeliveryTaskStatus::readyToDownload)
{
    DeliveryTask result;
    result.id = QUuid::createUuid();
    result.messageID = messageID;
    result.receivedAt = QDateTime::fromSecsSinceEpoch(1'715'000'000 + messageID, QTimeZone::utc());
    result.sender = QStringLiteral("12368");
    result.caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(messageID);
    result.status = status;
    result.auditNote = QStringLiteral("已识别送达链接");
    return result;
}

// Hidden is needed because the store's temporaries begin with a dot; without it a leftover would
// go unnoticed. Sorting by name lets callers compare the whole list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class TaskStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with paths
        // built on an empty directory name.
        ASSERT_TRUE(m_temporary.isValid());
        folder = m_temporary.path() + QStringLiteral("/泰萨伦");
        path = folder + QStringLiteral("/delivery-tasks-v1.json");
    }

    // gtest builds a new fixture for each test, so no files carry over; the directory is removed
    // when this member is destroyed.
    QTemporaryDir m_temporary;
    QString folder;
    QString path;
};

} // namespace

TEST_F(TaskStoreTest, FirstLoadCreatesAnEmptyPrivateFile)
{
    JSONDeliveryTaskStore store(path);
    EXPECT_TRUE(awaitTask(store.loadTasks()).isEmpty());
    EXPECT_EQ(readTestFile(path), QByteArray("[]"));
    EXPECT_EQ(PosixFiles::status(folder)->mode, 0700u);
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
}

TEST_F(TaskStoreTest, SaveReplacesTheWholeListPrivatelyAndLeavesNoTemporary)
{
    QDir().mkpath(folder);
    // The folder starts as 0750, so the 0700 expected below proves that a save also tightens a
    // folder it did not create.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    JSONDeliveryTaskStore store(path);
    const QList<DeliveryTask> tasks{task(2), task(-7, DeliveryTaskStatus::pendingReview)};
    awaitTask(store.save(tasks));

    EXPECT_EQ(PosixFiles::status(folder)->mode, 0700u);
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("delivery-tasks-v1.json")});
    // Qt's indented form puts the elements of a top-level array four spaces in.
    EXPECT_TRUE(readTestFile(path).contains("\n    {")) << "the file is indented";
    EXPECT_EQ(awaitTask(store.loadTasks()), tasks);

    awaitTask(store.save({}));
    EXPECT_TRUE(awaitTask(store.loadTasks()).isEmpty());
    // A file of zero bytes is no valid JSON, but it loads as an empty list instead of being moved
    // aside.
    writeTestFile(path, "");
    EXPECT_TRUE(awaitTask(store.loadTasks()).isEmpty());
}

TEST_F(TaskStoreTest, SavesRunOneAtATimeAndTheLastOneWins)
{
    JSONDeliveryTaskStore store(path);
    std::vector<QCoro::Task<>> saves;
    QList<DeliveryTask> tasks;
    // All twelve saves are called before the first is awaited, and the list grows by one each
    // time. If a shorter save landed last, the load would return fewer than twelve tasks.
    for (int count = 1; count <= 12; ++count) {
        tasks.append(task(count));
        saves.push_back(store.save(tasks));
    }
    // A QCoro task can only be moved, not copied, hence the reference and std::move.
    for (QCoro::Task<> &save : saves)
        awaitTask(std::move(save));
    EXPECT_EQ(awaitTask(store.loadTasks()), tasks);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("delivery-tasks-v1.json")});
}

// Long enough to be written and read in pieces on several cores: the file holds the bytes Qt's own
// writer would give, and reads back as the same tasks in the same order.
TEST_F(TaskStoreTest, LongListIsSavedAndLoadedWhole)
{
    QList<DeliveryTask> tasks;
    for (int number = 0; number < 3000; ++number) {
        // Two statuses alternate in a fixed pattern (0, 3, 6 and so on are pendingReview), so
        // pieces joined in the wrong order would show.
        tasks.append(task(number, number % 3 == 0 ? DeliveryTaskStatus::pendingReview : DeliveryTaskStatus::readyToDownload));
        // Twelve tasks, numbers 0 to 2750, carry quotes, a backslash and a line break, which the
        // writer must escape.
        if (number % 250 == 0)
            tasks.last().sourceMessageBody = QStringLiteral("引号\"与反斜杠\\，换行\n%1").arg(number);
    }
    JSONDeliveryTaskStore store(path);
    awaitTask(store.save(tasks));

    const QByteArray written = readTestFile(path);
    // Parsing the file and writing it again must give the same bytes, which pins key order,
    // escapes and indentation, not just the values.
    EXPECT_EQ(written, QJsonDocument::fromJson(written).toJson(QJsonDocument::Indented));
    EXPECT_EQ(written, DeliveryTask::encodeList(tasks));
    EXPECT_EQ(awaitTask(store.loadTasks()), tasks);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("delivery-tasks-v1.json")});
}

struct UnreadableFileRow {
    const char *name;
    const char *content;
    const char *reason; // the start of the decoding failure's description
};

// Two rows are valid JSON that fails later: one has an unknown status, the other an object where
// the list belongs. The remaining three are broken text.
const UnreadableFileRow unreadableFileRows[] = {
    {.name = "unknownStatus",
     .content = R"([{"id": "6F1C2A4E-8D3B-4C5A-9E7F-0A1B2C3D4E5F", "messageID": 1,
                    "receivedAt": "2024-05-06T07:08:09Z", "sender": "12368", "status": "archived",
                    "documents": [], "auditNote": "", "manualReviewLocked": false}])",
     .reason = "未知送达任务状态：archived"},
    {.name = "cutOff", .content = "[{\"id\": \"6F1C2A4E", .reason = "JSON 文本无效"},
    {.name = "notAnArray", .content = "{}", .reason = "字段类型不符"},
    {.name = "brokenLiteral", .content = "[{\"id\": tru}]", .reason = "JSON 文本无效："},
    {.name = "textAfterTheList", .content = "[] []", .reason = "JSON 文本无效：顶层值之后还有多余内容"},
};

// TaskStoreTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnreadableTaskFileTest : public TaskStoreTest, public testing::WithParamInterface<UnreadableFileRow> {};

TEST_P(UnreadableTaskFileTest, IsMovedAsideSoALaterSaveCannotOverwriteIt)
{
    const QByteArray content(GetParam().content);
    writeTestFile(path, content);
    // The file starts as 0604, so the check for 0600 further down shows that moving it aside also
    // takes away reading by others.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    JSONDeliveryTaskStore store(path);

    QString asidePath;
    try {
        awaitTask(store.loadTasks());
        // FAIL returns from the test, so the checks after the catch block run only once asidePath
        // has been set.
        FAIL() << "an unreadable task file was read";
    } catch (const DeliveryTaskStoreError &error) {
        asidePath = error.setAsidePath();
        EXPECT_TRUE(error.reason().startsWith(QString::fromUtf8(GetParam().reason))) << error.reason().toStdString();
        // A broken text's cause reads in Chinese: no parser's English words inside the sentence.
        if (error.reason().startsWith(QStringLiteral("JSON 文本无效"))) {
            // The pattern finds runs of four or more Latin letters other than JSON: "unexpected"
            // would fail the test, a quoted "tru" would not. The unknownStatus row must stay
            // outside this branch, since its reason quotes "archived".
            EXPECT_FALSE(error.reason().contains(QRegularExpression(QStringLiteral("\\b(?!JSON\\b)[A-Za-z]{4,}\\b"))))
                << error.reason().toStdString();
        }
        EXPECT_TRUE(error.message().startsWith(error.reason()));
        EXPECT_TRUE(error.message().contains(asidePath));
    }
    // The name carries a UTC time to the second, and the anchors allow no further suffix for the
    // first copy in a folder.
    EXPECT_TRUE(QFileInfo(asidePath).fileName().contains(
        QRegularExpression(QStringLiteral("^delivery-tasks-v1\\.unreadable-[0-9]{8}T[0-9]{6}Z\\.json$"))))
        << asidePath.toStdString();
    EXPECT_EQ(readTestFile(asidePath), content);
    EXPECT_EQ(PosixFiles::status(asidePath)->mode, 0600u);

    // The store then starts from an empty list, and its saves leave the set-aside copy alone.
    awaitTask(store.save({task(1)}));
    EXPECT_EQ(readTestFile(asidePath), content);
    EXPECT_EQ(awaitTask(store.loadTasks()).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableTaskFileTest, testing::ValuesIn(unreadableFileRows),
                         [](const testing::TestParamInfo<UnreadableFileRow> &info) { return info.param.name; });

TEST_F(TaskStoreTest, SetAsideCopiesOfTheSameSecondKeepDistinctNames)
{
    JSONDeliveryTaskStore store(path);
    QStringList asidePaths;
    // The first load moves its file away, which frees path for the second content. Both loads can
    // fall within one second, where the time in the name no longer tells the copies apart.
    for (const QByteArray &content : {QByteArray("[1"), QByteArray("[2")}) {
        writeTestFile(path, content);
        try {
            awaitTask(store.loadTasks());
        } catch (const DeliveryTaskStoreError &error) {
            asidePaths.append(error.setAsidePath());
        }
    }
    ASSERT_EQ(asidePaths.size(), 2);
    EXPECT_NE(asidePaths.at(0), asidePaths.at(1));
    EXPECT_EQ(readTestFile(asidePaths.at(0)), QByteArray("[1"));
    EXPECT_EQ(readTestFile(asidePaths.at(1)), QByteArray("[2"));
}

TEST_F(TaskStoreTest, CrashBeforeTheRenameLeavesTheOldList)
{
    JSONDeliveryTaskStore store(path);
    const QList<DeliveryTask> saved{task(1), task(2)};
    awaitTask(store.save(saved));
    // What a crash between the temporary write and the rename leaves behind.
    writeTestFile(folder + QStringLiteral("/.delivery-tasks-0A1B2C3D-0000-4000-8000-000000000000.tmp"), "[{\"id\":");
    // The half-written temporary lies beside the list under another name, so the load must still
    // return what the last finished save wrote.
    EXPECT_EQ(awaitTask(store.loadTasks()), saved);
    const QList<DeliveryTask> next{task(3)};
    awaitTask(store.save(next));
    EXPECT_EQ(awaitTask(store.loadTasks()), next);
}

TEST_F(TaskStoreTest, FailedRenameLeavesNoTemporaryBehind)
{
    // A folder in the file's place makes the final rename fail after the temporary was written.
    writeTestFile(path + QStringLiteral("/inside"), "kept");
    JSONDeliveryTaskStore store(path);
    // The failure reaches the caller as FileSystemError; DeliveryTaskStoreError is kept for
    // content that was read but not understood.
    EXPECT_THROW(awaitTask(store.save({task(1)})), FileSystemError);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("delivery-tasks-v1.json")});
    EXPECT_EQ(readTestFile(path + QStringLiteral("/inside")), QByteArray("kept"));
    // Not a file: the load fails, and nothing is moved aside.
    EXPECT_THROW(awaitTask(store.loadTasks()), FileSystemError);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("delivery-tasks-v1.json")});
}

TEST_F(TaskStoreTest, LinkedFileIsNeitherReadNorMovedNorWrittenThrough)
{
    const QString outside = m_temporary.path() + QStringLiteral("/outside.json");
    writeTestFile(outside, "not a task list");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(outside, path));
    JSONDeliveryTaskStore store(path);
    EXPECT_THROW(awaitTask(store.loadTasks()), FileSystemError);
    // The status describes the link itself, not its target, and shows that the refused load left
    // it in place.
    EXPECT_TRUE(PosixFiles::status(path)->kind == FileKind::symbolicLink);
    // Unlike the load, the save succeeds: a rename onto a symbolic link replaces the link and
    // leaves the target's bytes alone.
    awaitTask(store.save({task(1)}));
    EXPECT_EQ(readTestFile(outside), QByteArray("not a task list"));
}

// Compares paths only; neither load nor save is called, because the default path lies in the
// user's real data folder.
TEST(TaskStoreDefaultTest, LivesInTheDataFolder)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/泰萨伦/delivery-tasks-v1.json");
    EXPECT_EQ(JSONDeliveryTaskStore::defaultFileURL(), expected);
    EXPECT_EQ(JSONDeliveryTaskStore().fileURL(), expected);
}

TEST_F(TaskStoreTest, AFileThatCannotBeReadStaysWhereItIs)
{
    JSONDeliveryTaskStore store(path);
    awaitTask(store.save({task(1)}));
    // Larger than any task file can be: refused before it is read, like any other failed read.
    QFile file(path);
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_TRUE(file.resize(JSONDeliveryTaskStore::maximumFileSize + 1));
    try {
        awaitTask(store.loadTasks());
        FAIL() << "an oversized file was read";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorNumber(), EFBIG);
    }
    // The name is unchanged: a failed read says nothing about the content, so the file is not set
    // aside.
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("delivery-tasks-v1.json")});
}

TEST_F(TaskStoreTest, LoadingRemovesTemporariesOfSavesACrashCutShort)
{
    JSONDeliveryTaskStore store(path);
    awaitTask(store.save({task(1)}));
    // A leftover is known by the UUID in its name. The second file shares the prefix and the
    // ending but has no UUID, so loading must keep it.
    const QString leftover = QStringLiteral(".delivery-tasks-6F9619FF-8B86-D011-B42D-00C04FC964FF.tmp");
    const QString notOurs = QStringLiteral(".delivery-tasks-notes.tmp");
    writeTestFile(folder + QLatin1Char('/') + leftover, "[");
    writeTestFile(folder + QLatin1Char('/') + notOurs, "keep");
    EXPECT_EQ(awaitTask(store.loadTasks()).size(), 1);
    EXPECT_EQ(entriesOf(folder), (QStringList{notOurs, QStringLiteral("delivery-tasks-v1.json")}));
}
