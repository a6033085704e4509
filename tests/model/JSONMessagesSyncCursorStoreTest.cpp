/*
 * Checks how the cursor store saves, loads and refuses files, working on real files below a fresh
 * temporary folder for each fixture test. A test builds a cursor with cursorAt, hands it to a
 * store on the fixture's path, then compares what load or loadSwitch returns and inspects the raw
 * JSON and the file modes. Cursor and switch record share a single JSON file, so saving one
 * affects what can be read of the other. The failure tests plant broken content, leftovers or
 * links before calling the store. Store calls return tasks, which awaitTask runs to their end
 * before the next check.
 */
#include "model/DecodingError.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "platform/core/DateFormats.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include "common/TestSupport.h"
#include "common/AwaitTask.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

class CursorStoreTest : public testing::Test
{
protected:
    // Works out the names but creates neither the folder nor the file, so a test starts with both
    // missing unless it writes them itself.
    void SetUp() override
    {
        ASSERT_TRUE(m_temporary.isValid());
        folder = m_temporary.path() + QStringLiteral("/泰萨伦");
        path = folder + QStringLiteral("/messages-sync-cursor-v1.json");
    }

    QTemporaryDir m_temporary;
    QString folder;
    QString path;
};

// Takes the time as milliseconds from the reference date, while the file holds seconds from it:
// 10'250 here matches 10.25 in the JSON.
MessagesReadCursor cursorAt(qint64 milliseconds, qint64 messageID, std::optional<qint64> databaseDate)
{
    return MessagesReadCursor{.databaseDate = databaseDate,
                              .receivedAt = DateFormats::referenceDate().addMSecs(milliseconds),
                              .messageID = messageID};
}

} // namespace

TEST_F(CursorStoreTest, MissingFileLoadsAsNothingAndCreatesNothing)
{
    JSONMessagesSyncCursorStore store(path);
    EXPECT_EQ(awaitTask(store.load()), std::nullopt);
    // Loading must not make the folder as a side effect; creating it is left to a save.
    EXPECT_FALSE(QFile::exists(folder));
}

TEST_F(CursorStoreTest, SavesPrivatelyAndReadsBackExactly)
{
    JSONMessagesSyncCursorStore store(path);
    // The two integer limits catch a store that passes 64-bit values through a double, which is
    // exact only up to 2^53: the maximum 9223372036854775807 would come back rounded to
    // 9223372036854775808. The time carries milliseconds, so its fraction .456 has to survive as
    // well.
    const MessagesReadCursor withDate = cursorAt(736'000'123'456, std::numeric_limits<qint64>::max(),
                                                 std::numeric_limits<qint64>::min());
    awaitTask(store.save(withDate));
    EXPECT_EQ(PosixFiles::status(folder)->mode, 0700u);
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
    EXPECT_EQ(awaitTask(store.load()), withDate);
    // Hidden entries are listed too, because the temporary file has a name starting with a dot and
    // would otherwise be missed if it stayed behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("messages-sync-cursor-v1.json")});

    // A time before the reference date is stored as a negative number, -1500 ms as -1.5. The
    // absent databaseDate leaves its key out of the file instead of being written as null.
    // QJsonObject returns its keys sorted, so the expected list is alphabetical.
    const MessagesReadCursor withoutDate = cursorAt(-1'500, -42, std::nullopt);
    awaitTask(store.save(withoutDate));
    const QJsonObject written = QJsonDocument::fromJson(readTestFile(path)).object();
    EXPECT_EQ(written.keys(), (QStringList{QStringLiteral("messageID"), QStringLiteral("receivedAt")}));
    EXPECT_DOUBLE_EQ(written.value(QStringLiteral("receivedAt")).toDouble(), -1.5);
    EXPECT_EQ(awaitTask(store.load()), withoutDate);
}

TEST_F(CursorStoreTest, LoadTightensTheFileMode)
{
    // An explicit null for databaseDate reads the same as a missing key, and an unknown key is
    // ignored.
    writeTestFile(path, R"({"messageID": 7, "receivedAt": 10.25, "databaseDate": null, "extra": 1})");
    // Gives the file mode 0604, so the load itself has to bring it back to 0600.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    JSONMessagesSyncCursorStore store(path);
    EXPECT_EQ(awaitTask(store.load()), cursorAt(10'250, 7, std::nullopt));
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
}

// Shared by the cursor and the switch tables. The name becomes part of the test's name, so it must
// be unique within its table and hold letters, digits or underscores.
struct BadCursorRow {
    const char *name;
    const char *content;
    DecodingError::Case expected;
};

// Text that doesn't parse is dataCorrupted, which covers the empty file. JSON that parses but has
// the wrong kind of value is typeMismatch, and an absent required key is keyNotFound. The isoDate
// row fixes that receivedAt must be a number; a date written as text is not converted.
const BadCursorRow badCursorRows[] = {
    {.name = "empty", .content = "", .expected = DecodingError::Case::dataCorrupted},
    {.name = "notJson", .content = "{\"messageID\": 7,", .expected = DecodingError::Case::dataCorrupted},
    {.name = "array", .content = "[]", .expected = DecodingError::Case::typeMismatch},
    {.name = "noMessageID", .content = R"({"receivedAt": 1})", .expected = DecodingError::Case::keyNotFound},
    {.name = "noReceivedAt", .content = R"({"messageID": 1})", .expected = DecodingError::Case::keyNotFound},
    {.name = "isoDate", .content = R"({"messageID": 1, "receivedAt": "2024-05-06T07:08:09Z"})",
     .expected = DecodingError::Case::typeMismatch},
};

class BadCursorTest : public CursorStoreTest, public testing::WithParamInterface<BadCursorRow> {};

TEST_P(BadCursorTest, FailsToLoad)
{
    writeTestFile(path, GetParam().content);
    JSONMessagesSyncCursorStore store(path);
    // EXPECT_THROW would check just the type, so the error is caught to compare its case. An
    // exception of another type isn't caught here and fails the test through the framework.
    try {
        awaitTask(store.load());
        FAIL() << "a bad cursor file was read";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.errorCase(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadCursorTest, testing::ValuesIn(badCursorRows),
                         [](const testing::TestParamInfo<BadCursorRow> &info) { return info.param.name; });

// A switch of Messages files as the choice saves it: the new file's cursor with each moved task's row IDs.
MessagesDatabaseSwitchRecord switchRecord()
{
    // The first task sets just its message ID, while the second fills the optional fields and has
    // zeros in both messageID and the multipart list. Comparing the record after a round trip
    // therefore shows that unset fields stay unset and that a zero is kept as a value.
    return MessagesDatabaseSwitchRecord{
        .databasePath = QStringLiteral("/home/张三/备份/sms.db"),
        .tasks = {{.taskID = QUuid(QStringLiteral("{6f1c8a52-3b0e-4c1d-9a7e-2f4b5c6d7e8f}")), .messageID = 51},
                  {.taskID = QUuid(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}")),
                   .messageID = 0,
                   .multipartMessageIDs = QList<qint64>{52, 0},
                   .mergedIntoMessageID = 53}}};
}

TEST_F(CursorStoreTest, ASwitchIsSavedWithItsCursorAndTheNextSaveEndsIt)
{
    JSONMessagesSyncCursorStore store(path);
    const MessagesReadCursor cursor = cursorAt(5'000, 49, 5);
    // saveSwitch stores the cursor along with the record, so a plain load sees the new cursor
    // without a separate save.
    awaitTask(store.saveSwitch(cursor, switchRecord()));
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
    EXPECT_EQ(awaitTask(store.load()), cursor);
    EXPECT_EQ(awaitTask(store.loadSwitch()), switchRecord());
    const QJsonObject written = QJsonDocument::fromJson(readTestFile(path)).object();
    EXPECT_EQ(written.keys(), (QStringList{QStringLiteral("databaseDate"), QStringLiteral("messageID"),
                                           QStringLiteral("receivedAt"), QStringLiteral("switchDatabasePath"),
                                           QStringLiteral("switchTaskRowIDs")}));

    // An ordinary save writes the whole file anew without the two switch keys. That is what ends
    // the switch: afterwards loadSwitch finds nothing, and the three cursor keys are all that is
    // left.
    const MessagesReadCursor next = cursorAt(9'000, 53, 9);
    awaitTask(store.save(next));
    EXPECT_EQ(awaitTask(store.load()), next);
    EXPECT_EQ(awaitTask(store.loadSwitch()), std::nullopt);
    EXPECT_EQ(QJsonDocument::fromJson(readTestFile(path)).object().keys(),
              (QStringList{QStringLiteral("databaseDate"), QStringLiteral("messageID"), QStringLiteral("receivedAt")}));
}

TEST_F(CursorStoreTest, AFileWithoutASwitchHasNone)
{
    writeTestFile(path, R"({"messageID": 7, "receivedAt": 10.25})");
    JSONMessagesSyncCursorStore store(path);
    EXPECT_EQ(awaitTask(store.loadSwitch()), std::nullopt);
    // A missing file also means no switch, not an error. The unnamed store lives until the end of
    // the full expression, so it outlasts the task that awaitTask runs.
    EXPECT_EQ(awaitTask(JSONMessagesSyncCursorStore(m_temporary.path() + QStringLiteral("/none.json")).loadSwitch()),
              std::nullopt);
}

// The cursor part of these rows is valid, so the error has to come from the switch part. Once
// switchDatabasePath is present, switchTaskRowIDs is required, and an entry in it needs its task
// ID even if it has a message ID.
const BadCursorRow badSwitchRows[] = {
    {.name = "noTaskRowIDs", .content = R"({"messageID": 1, "receivedAt": 1, "switchDatabasePath": "/a.db"})",
     .expected = DecodingError::Case::keyNotFound},
    {.name = "pathNotText",
     .content = R"({"messageID": 1, "receivedAt": 1, "switchDatabasePath": 7, "switchTaskRowIDs": []})",
     .expected = DecodingError::Case::typeMismatch},
    {.name = "taskWithoutID",
     .content = R"({"messageID": 1, "receivedAt": 1, "switchDatabasePath": "/a.db", "switchTaskRowIDs": [{"messageID": 2}]})",
     .expected = DecodingError::Case::keyNotFound},
};

// A type of its own keeps the tables apart, since GoogleTest runs a suite's TEST_P bodies against
// all the rows instantiated for that suite.
class BadSwitchTest : public CursorStoreTest, public testing::WithParamInterface<BadCursorRow> {};

TEST_P(BadSwitchTest, FailsToLoad)
{
    writeTestFile(path, GetParam().content);
    JSONMessagesSyncCursorStore store(path);
    try {
        awaitTask(store.loadSwitch());
        FAIL() << "a bad switch was read";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.errorCase(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadSwitchTest, testing::ValuesIn(badSwitchRows),
                         [](const testing::TestParamInfo<BadCursorRow> &info) { return info.param.name; });

TEST_F(CursorStoreTest, CrashBeforeTheRenameLeavesTheOldCursor)
{
    JSONMessagesSyncCursorStore store(path);
    const MessagesReadCursor saved = cursorAt(5'000, 5, 5);
    awaitTask(store.save(saved));
    // What a crash between the temporary write and the rename leaves behind.
    const QString temporary = folder + QStringLiteral("/.messages-sync-cursor-v1.json.tmp");
    // The half-written JSON would fail to parse, so getting the saved cursor back shows that load
    // doesn't look at the temporary file. The save further down must then get past this leftover
    // and clear it.
    writeTestFile(temporary, "{\"messageID\": 9, \"recei");
    EXPECT_EQ(awaitTask(store.load()), saved);

    const MessagesReadCursor next = cursorAt(9'000, 9, 9);
    awaitTask(store.save(next));
    EXPECT_EQ(awaitTask(store.load()), next);
    EXPECT_FALSE(QFile::exists(temporary));
}

TEST_F(CursorStoreTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    JSONMessagesSyncCursorStore store(path);
    const MessagesReadCursor saved = cursorAt(5'000, 5, 5);
    awaitTask(store.save(saved));
    // A folder at the temporary name makes the write fail after the old file was there.
    const QString temporary = folder + QStringLiteral("/.messages-sync-cursor-v1.json.tmp");
    // The file inside keeps the folder from being removed as an empty one, so the store can't
    // simply clear the name and carry on.
    writeTestFile(temporary + QStringLiteral("/blocker"), "x");
    EXPECT_THROW(awaitTask(store.save(cursorAt(9'000, 9, 9))), FileSystemError);
    EXPECT_EQ(awaitTask(store.load()), saved);
}

TEST_F(CursorStoreTest, LinksInPlaceOfTheFileOrFolderAreRefused)
{
    const QString outside = m_temporary.path() + QStringLiteral("/outside.json");
    writeTestFile(outside, R"({"messageID": 1, "receivedAt": 1})");
    // Mode 0604 acts as a tracer: a load that followed the link would tighten the target to 0600,
    // which the check after the refusal would show.
    QFile::setPermissions(outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(outside, path));
    JSONMessagesSyncCursorStore store(path);
    EXPECT_THROW(awaitTask(store.load()), FileSystemError);
    EXPECT_EQ(PosixFiles::status(outside)->mode, 0604u);

    // Here the link stands for the parent folder, not the file. The link is made before its target
    // exists, which a symbolic link allows; the folder is then created so that following the link
    // would lead to a writable place.
    const QString linkedFolder = m_temporary.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(m_temporary.path() + QStringLiteral("/elsewhere"), linkedFolder));
    QDir().mkpath(m_temporary.path() + QStringLiteral("/elsewhere"));
    JSONMessagesSyncCursorStore linkedStore(linkedFolder + QStringLiteral("/messages-sync-cursor-v1.json"));
    EXPECT_THROW(awaitTask(linkedStore.save(cursorAt(1'000, 1, 1))), FileSystemError);
    EXPECT_TRUE(QDir(m_temporary.path() + QStringLiteral("/elsewhere")).isEmpty());
}

// Compares paths and calls neither load nor save, because the default location belongs to the user
// running the tests.
TEST(CursorStoreDefaultTest, LivesInTheDataFolder)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/泰萨伦/messages-sync-cursor-v1.json");
    EXPECT_EQ(JSONMessagesSyncCursorStore::defaultFileURL(), expected);
    EXPECT_EQ(JSONMessagesSyncCursorStore().fileURL(), expected);
}
