#include "ArchiveStoreFixture.h"
#include "StoreTestSupport.h"

#include "common/AwaitTask.h"
#include "common/HeldLocalStores.h"
#include "common/MessagesDatabaseFixture.h"
#include "common/TestSupport.h"
#include "common/WatchedFifo.h"
#include "intake/MessagesDatabaseLocation.h"
#include "intake/MessagesDatabaseSwitch.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "platform/core/DateFormats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = ServiceConnectionState::Kind;

qint64 referenceNanoseconds(int minute)
{
    const QDateTime at(QDate(2024, 3, 1), QTime(9, minute), QTimeZone::utc());
    return qint64(DateFormats::secondsSinceReferenceDate(at)) * 1000000000LL;
}

QString courtText(int number)
{
    return QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初%1号张三：请查收送达文书 https://zxfw.court.gov.cn/d/%1")
        .arg(number);
}

// One court message: the minute it arrived and the case number it names.
struct CourtMessage {
    qint64 rowID = 0;
    int minute = 0;
    int caseNumber = 0;
};

enum class StoredDates { integers, realSeconds };

void writeDatabase(const QString &path, MessagesDatabaseFixture::Journal journal, const QList<CourtMessage> &messages,
                   StoredDates dates = StoredDates::integers)
{
    MessagesDatabaseFixture database(path, journal);
    database.addHandle(7, QStringLiteral("12368"));
    database.addHandle(8, QStringLiteral("+86 138-0000-0000"));
    // Another sender's message takes row IDs too, so the files' numbering differs.
    database.addMessage({.rowID = 1, .handleID = 8, .date = referenceNanoseconds(0), .text = QStringLiteral("你好")});
    for (const CourtMessage &message : messages) {
        database.addMessage({.rowID = message.rowID,
                             .handleID = 7,
                             .date = referenceNanoseconds(message.minute),
                             .text = courtText(message.caseNumber)});
    }
    // Seconds with a fraction stay real numbers in the integer column.
    if (dates == StoredDates::realSeconds)
        database.execute("UPDATE message SET date = date / 1000000000 + 0.25");
}

QStringList caseNumbersOf(const DeliveryStore &store)
{
    QStringList numbers;
    for (const DeliveryTask &task : store.tasks())
        numbers.append(task.caseNumber.value_or(QString()));
    numbers.sort();
    return numbers;
}

QString caseNumberText(int number)
{
    return QStringLiteral("（2024）京0105民初%1号").arg(number);
}

class MessagesDatabaseChoiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove(MessagesDatabaseLocation::settingsKey());
        writeDatabase(folders.messagesDatabase(), MessagesDatabaseFixture::Journal::rollback,
                      {{.rowID = 2, .minute = 10, .caseNumber = 101}, {.rowID = 3, .minute = 20, .caseNumber = 102}});
        store = folders.makeStore();
        awaitTask(store->prepareLocalServicesIfNeeded());
    }

    QString otherFile(const QString &name) const { return folders.root() + QLatin1Char('/') + name; }

    StoreFolders folders;
    std::unique_ptr<DeliveryStore> store;
};

TEST_F(MessagesDatabaseChoiceTest, AnIPhoneBackupFileIsCheckedRememberedAndUsed)
{
    const QString backup = otherFile(QStringLiteral("sms.db"));
    writeDatabase(backup, MessagesDatabaseFixture::Journal::writeAhead, {{.rowID = 40, .minute = 30, .caseNumber = 103}});

    awaitTask(store->chooseMessagesDatabase(backup));

    EXPECT_EQ(store->messagesConnectionState().kind, Kind::available);
    EXPECT_EQ(store->messagesDatabasePath(), backup);
    EXPECT_EQ(MessagesDatabaseLocation::path(QSettings()), backup);
    awaitTask(store->synchronizeMessages(DeliveryProcessingScope::allDeliveries));
    EXPECT_EQ(caseNumbersOf(*store), QStringList{caseNumberText(103)});
}

enum class BadFile { missing, directory, pipe, empty, notSQLite, damaged, heldByWriter, lacksTables };

struct BadFileRow {
    const char *name;
    BadFile file;
    const char *messagePrefix;
};

const BadFileRow badFileRows[] = {
    {"missing", BadFile::missing, "未找到 Messages 数据库："},
    {"directory", BadFile::directory, "Messages 数据库打开失败：所选路径是文件夹"},
    {"pipe", BadFile::pipe, "Messages 数据库打开失败：所选路径不是普通文件，不是数据库文件"},
    {"empty", BadFile::empty, "当前 Messages 数据库结构暂不支持：缺少 message 或 handle 表"},
    {"notSQLite", BadFile::notSQLite, "Messages 数据库打开失败：所选文件不是 SQLite 数据库"},
    {"damaged", BadFile::damaged, "Messages 数据库打开失败：数据库文件已损坏"},
    {"heldByWriter", BadFile::heldByWriter, "Messages 数据库打开失败：数据库正被其他程序占用，请稍后重试"},
    {"lacksTables", BadFile::lacksTables, "当前 Messages 数据库结构暂不支持：缺少 message 或 handle 表"},
};

class BadMessagesFileTest : public MessagesDatabaseChoiceTest, public testing::WithParamInterface<BadFileRow> {};

TEST_P(BadMessagesFileTest, IsRefusedAndThePreviousFileStays)
{
    const QString path = otherFile(QStringLiteral("chosen.db"));
    // Another program's connection that holds the chosen file while the choice reads it.
    std::unique_ptr<MessagesDatabaseFixture> writer;
    std::unique_ptr<WatchedFifo> pipe;
    switch (GetParam().file) {
    case BadFile::missing:
        break;
    case BadFile::directory:
        QDir().mkpath(path);
        break;
    case BadFile::pipe:
        pipe = std::make_unique<WatchedFifo>(path);
        break;
    case BadFile::empty:
        writeTestFile(path, QByteArray());
        break;
    case BadFile::notSQLite:
        writeTestFile(path, QByteArray("%PDF-1.7 not a database, but long enough to be read as a header"));
        break;
    case BadFile::damaged: {
        { const MessagesDatabaseFixture database(path); }
        // The first page's tree header, right after the file header: a page type no tree page has.
        QByteArray bytes = readTestFile(path);
        bytes[100] = '\0';
        writeTestFile(path, bytes);
        break;
    }
    case BadFile::heldByWriter:
        writer = std::make_unique<MessagesDatabaseFixture>(path);
        writer->execute("BEGIN EXCLUSIVE");
        break;
    case BadFile::lacksTables: {
        MessagesDatabaseFixture database(path, MessagesDatabaseFixture::Journal::rollback,
                                         MessagesDatabaseFixture::Tables::messageOnly);
        break;
    }
    }

    awaitTask(store->chooseMessagesDatabase(path));

    EXPECT_EQ(store->messagesConnectionState().kind, Kind::failed);
    EXPECT_TRUE(store->messagesConnectionState().detail.startsWith(QString::fromUtf8(GetParam().messagePrefix)))
        << store->messagesConnectionState().detail.toStdString();
    EXPECT_EQ(store->messagesDatabasePath(), folders.messagesDatabase());
    EXPECT_FALSE(QSettings().contains(MessagesDatabaseLocation::settingsKey()));
    if (pipe) {
        EXPECT_FALSE(pipe->releasedAReader()) << "the pipe was opened";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadMessagesFileTest, testing::ValuesIn(badFileRows),
                         [](const testing::TestParamInfo<BadFileRow> &info) { return info.param.name; });

TEST_F(MessagesDatabaseChoiceTest, SwitchingFilesSkipsAndDuplicatesNothing)
{
    awaitTask(store->synchronizeMessages(DeliveryProcessingScope::newMessages));
    ASSERT_EQ(caseNumbersOf(*store), (QStringList{caseNumberText(101), caseNumberText(102)}));
    const QList<DeliveryTask> before = store->tasks();

    // The backup holds the two known messages under other row IDs, an older one the Mac never had and
    // a newer one; it lacks nothing but is numbered its own way.
    const QString backup = otherFile(QStringLiteral("sms.db"));
    writeDatabase(backup, MessagesDatabaseFixture::Journal::rollback,
                  {{.rowID = 50, .minute = 5, .caseNumber = 100},
                   {.rowID = 51, .minute = 10, .caseNumber = 101},
                   {.rowID = 52, .minute = 20, .caseNumber = 102},
                   {.rowID = 53, .minute = 30, .caseNumber = 103}});
    awaitTask(store->chooseMessagesDatabase(backup));
    ASSERT_EQ(store->messagesConnectionState().kind, Kind::available);
    awaitTask(store->synchronizeMessages(DeliveryProcessingScope::newMessages));

    EXPECT_EQ(caseNumbersOf(*store), (QStringList{caseNumberText(100), caseNumberText(101), caseNumberText(102),
                                                  caseNumberText(103)}));
    for (const DeliveryTask &known : before) {
        const std::optional<DeliveryTask> now = store->task(known.id);
        ASSERT_TRUE(now.has_value());
        EXPECT_EQ(now->caseNumber, known.caseNumber);
        EXPECT_EQ(now->messageID, known.caseNumber == caseNumberText(101) ? 51 : 52);
    }

    // Back to the Mac's file: the known messages take their first row IDs again and nothing is added.
    awaitTask(store->chooseMessagesDatabase(folders.messagesDatabase()));
    awaitTask(store->synchronizeMessages(DeliveryProcessingScope::allDeliveries));
    EXPECT_EQ(store->tasks().size(), 4);
    for (const DeliveryTask &task : store->tasks()) {
        if (task.caseNumber == caseNumberText(101)) {
            EXPECT_EQ(task.messageID, 2);
        } else if (task.caseNumber == caseNumberText(100) || task.caseNumber == caseNumberText(103)) {
            EXPECT_EQ(task.messageID, 0) << "not in the Mac's file";
        }
    }

    // And to the backup once more: the messages the Mac's file lacked are found again, not added again.
    awaitTask(store->chooseMessagesDatabase(backup));
    awaitTask(store->synchronizeMessages(DeliveryProcessingScope::newMessages));
    EXPECT_EQ(store->tasks().size(), 4);
    for (const DeliveryTask &task : store->tasks())
        EXPECT_GE(task.messageID, 50);
}

// Only the database can order dates stored as real numbers: such a file is read whole, and switches the same.
TEST_F(MessagesDatabaseChoiceTest, AFileWithDatesStoredAsRealNumbersSwitchesTheSame)
{
    awaitTask(store->synchronizeMessages(DeliveryProcessingScope::newMessages));
    const QString backup = otherFile(QStringLiteral("sms.db"));
    writeDatabase(backup, MessagesDatabaseFixture::Journal::rollback,
                  {{.rowID = 50, .minute = 5, .caseNumber = 100},
                   {.rowID = 51, .minute = 10, .caseNumber = 101},
                   {.rowID = 52, .minute = 20, .caseNumber = 102},
                   {.rowID = 53, .minute = 30, .caseNumber = 103}},
                  StoredDates::realSeconds);
    awaitTask(store->chooseMessagesDatabase(backup));
    ASSERT_EQ(store->messagesConnectionState().kind, Kind::available);
    for (const DeliveryTask &task : store->tasks())
        EXPECT_EQ(task.messageID, task.caseNumber == caseNumberText(101) ? 51 : 52);
    awaitTask(store->synchronizeMessages(DeliveryProcessingScope::newMessages));
    EXPECT_EQ(caseNumbersOf(*store), (QStringList{caseNumberText(100), caseNumberText(101), caseNumberText(102),
                                                  caseNumberText(103)}));
}

// The file found by itself, chat.db in the Messages folder, turned into a pipe: the run ends in the
// sentence without opening it, and what was read from the file before stays.
TEST_F(MessagesDatabaseChoiceTest, APipeFoundAsChatDbEndsTheRunWithoutOpeningIt)
{
    store.reset();
    const QString found = MessagesDatabaseLocation::defaultPath();
    QDir().mkpath(QFileInfo(found).path());
    writeDatabase(found, MessagesDatabaseFixture::Journal::rollback, {{.rowID = 2, .minute = 10, .caseNumber = 101}});
    DeliveryStoreServices services = folders.services();
    services.messagesDataSource = DeliveryStore::defaultMessagesDataSource();
    DeliveryStore foundStore({}, AppSafetySettings{}, std::move(services), true);
    awaitTask(foundStore.prepareLocalServicesIfNeeded());
    awaitTask(foundStore.synchronizeMessages(DeliveryProcessingScope::allDeliveries));
    ASSERT_EQ(caseNumbersOf(foundStore), QStringList{caseNumberText(101)});

    ASSERT_TRUE(QFile::remove(found));
    const WatchedFifo pipe(found);
    awaitTask(foundStore.synchronizeMessages(DeliveryProcessingScope::newMessages));

    EXPECT_EQ(foundStore.messagesConnectionState().kind, Kind::failed);
    EXPECT_EQ(foundStore.messagesConnectionState().detail,
              QStringLiteral("Messages 数据库打开失败：所选路径不是普通文件，不是数据库文件"));
    EXPECT_NE(foundStore.syncState().kind, DeliverySyncState::Kind::syncing);
    EXPECT_EQ(foundStore.messagesDatabasePath(), found);
    EXPECT_EQ(caseNumbersOf(foundStore), QStringList{caseNumberText(101)});
    EXPECT_FALSE(pipe.releasedAReader()) << "the pipe was opened";
}

TEST_F(MessagesDatabaseChoiceTest, TheChoiceWaitsForARunningSync)
{
    DeliveryStoreTestAccess::setSyncState(*store, DeliverySyncState::syncing());
    const QString backup = otherFile(QStringLiteral("sms.db"));
    writeDatabase(backup, MessagesDatabaseFixture::Journal::rollback, {});

    awaitTask(store->chooseMessagesDatabase(backup));

    EXPECT_EQ(store->messagesConnectionState().kind, Kind::failed);
    EXPECT_EQ(store->messagesDatabasePath(), folders.messagesDatabase());
}

// The backup of SwitchingFilesSkipsAndDuplicatesNothing: the two known messages under other row IDs, an
// older one and a newer one.
const QList<CourtMessage> backupMessages{{.rowID = 50, .minute = 5, .caseNumber = 100},
                                         {.rowID = 51, .minute = 10, .caseNumber = 101},
                                         {.rowID = 52, .minute = 20, .caseNumber = 102},
                                         {.rowID = 53, .minute = 30, .caseNumber = 103}};

// The files' row IDs of the tasks the store holds, by case number.
QMap<QString, qint64> rowIDsOf(const QList<DeliveryTask> &tasks)
{
    QMap<QString, qint64> rowIDs;
    for (const DeliveryTask &task : tasks)
        rowIDs.insert(task.caseNumber.value_or(QString()), task.messageID);
    return rowIDs;
}

const QMap<QString, qint64> macRowIDs{{caseNumberText(101), 2}, {caseNumberText(102), 3}};
const QMap<QString, qint64> backupRowIDs{{caseNumberText(101), 51}, {caseNumberText(102), 52}};

// How far a switch to the backup got before a kill: which of its files were written.
struct HalfSwitchRow {
    const char *name;
    // A save of the cursor cut short: its temporary file, never moved over the cursor.
    bool cursorTemporary = false;
    bool cursorWithSwitch = false;
    bool taskFile = false;
    bool setting = false;
};

const HalfSwitchRow halfSwitchRows[] = {
    {.name = "cursorWriteCutShort", .cursorTemporary = true},
    {.name = "cursorWritten", .cursorWithSwitch = true},
    {.name = "taskFileWritten", .cursorWithSwitch = true, .taskFile = true},
    {.name = "settingWritten", .cursorWithSwitch = true, .taskFile = true, .setting = true},
};

// The services' cursor and task file behind one hold of a switch's step.
std::shared_ptr<HeldLocalStores> holdStores(DeliveryStoreServices &services, HeldLocalStores::Step step)
{
    auto held = std::make_shared<HeldLocalStores>(services.messagesCursorStore, services.taskStore, step);
    services.messagesCursorStore = held;
    services.taskStore = held;
    return held;
}

// Turns the event loop until a switch has reached the held step.
bool reachesHold(const HeldLocalStores &held)
{
    QDeadlineTimer deadline(60000);
    while (!held.isHolding() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return held.isHolding();
}

class HalfSwitchFixture : public MessagesDatabaseChoiceTest
{
protected:
    // A store that takes the Messages file the settings name, as a launch does.
    std::unique_ptr<DeliveryStore> launch(std::shared_ptr<DeliveryTaskPersisting> taskStore = {}) const
    {
        DeliveryStoreServices services = folders.services();
        services.messagesDataSource = DeliveryStore::defaultMessagesDataSource();
        if (taskStore)
            services.taskStore = std::move(taskStore);
        return std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, std::move(services), true);
    }

    // The files as a kill leaves them at the row's step of a switch to the backup, from the Mac's file
    // with its two messages synchronised.
    void leaveHalfSwitch(const HalfSwitchRow &row)
    {
        QSettings settings;
        awaitTask(MessagesDatabaseLocation::remember(settings, folders.messagesDatabase()));
        awaitTask(store->synchronizeMessages(DeliveryProcessingScope::newMessages));
        EXPECT_EQ(rowIDsOf(store->tasks()), macRowIDs);
        const QList<DeliveryTask> tasks = store->tasks();
        macCursor = store->messagesCursor();
        store.reset();

        writeDatabase(backup, MessagesDatabaseFixture::Journal::rollback, backupMessages);
        SQLiteMessagesDataSource backupSource(QUrl::fromLocalFile(backup));
        const MessagesDatabaseSwitch::Plan plan =
            MessagesDatabaseSwitch::plan(tasks, awaitTask(backupSource.fetchMessages(std::nullopt, std::nullopt)));
        const MessagesDatabaseSwitchRecord record = MessagesDatabaseSwitch::record(tasks, plan, backup);
        if (row.cursorTemporary)
            writeTestFile(folders.dataFolder() + QLatin1Char('/') + JSONMessagesSyncCursorStore::temporaryName(), "{\n");
        if (row.cursorWithSwitch)
            awaitTask(JSONMessagesSyncCursorStore(folders.cursorFile()).saveSwitch(plan.cursor, record));
        if (row.taskFile) {
            QList<DeliveryTask> moved = tasks;
            MessagesDatabaseSwitch::apply(moved, record);
            awaitTask(JSONDeliveryTaskStore(folders.taskFile()).save(moved));
        }
        if (row.setting)
            awaitTask(MessagesDatabaseLocation::remember(settings, backup));
        backupCursor = plan.cursor;
    }

    const QString backup = otherFile(QStringLiteral("sms.db"));
    std::optional<MessagesReadCursor> macCursor;
    MessagesReadCursor backupCursor;
};

class HalfSwitchTest : public HalfSwitchFixture, public testing::WithParamInterface<HalfSwitchRow> {};

// The start finds either the Mac's file with its row IDs and cursor, or the backup with its own: a switch
// that got as far as its one write is finished, one that did not is as if never begun.
TEST_P(HalfSwitchTest, StartFinishesTheSwitchFromItsCommitPointOnAndElseKeepsTheOldFile)
{
    const HalfSwitchRow row = GetParam();
    leaveHalfSwitch(row);
    const bool switched = row.cursorWithSwitch;

    const auto restarted = launch();
    awaitTask(restarted->prepareLocalServicesIfNeeded());

    const QString inUse = switched ? backup : folders.messagesDatabase();
    EXPECT_EQ(restarted->messagesDatabasePath(), inUse);
    EXPECT_EQ(MessagesDatabaseLocation::path(QSettings()), inUse);
    EXPECT_EQ(rowIDsOf(restarted->tasks()), switched ? backupRowIDs : macRowIDs);
    EXPECT_EQ(rowIDsOf(awaitTask(JSONDeliveryTaskStore(folders.taskFile()).loadTasks())),
              switched ? backupRowIDs : macRowIDs);
    const std::optional<MessagesReadCursor> cursor = switched ? std::optional(backupCursor) : macCursor;
    EXPECT_EQ(restarted->messagesCursor(), cursor);
    JSONMessagesSyncCursorStore cursorStore(folders.cursorFile());
    EXPECT_EQ(awaitTask(cursorStore.load()), cursor);
    EXPECT_EQ(awaitTask(cursorStore.loadSwitch()), std::nullopt);
    EXPECT_EQ(QDir(folders.dataFolder()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden),
              QStringList());

    // Nothing is read twice and nothing is skipped, whichever file is in use.
    awaitTask(restarted->synchronizeMessages(DeliveryProcessingScope::newMessages));
    EXPECT_EQ(caseNumbersOf(*restarted),
              switched ? QStringList({caseNumberText(100), caseNumberText(101), caseNumberText(102), caseNumberText(103)})
                       : QStringList({caseNumberText(101), caseNumberText(102)}));
    awaitTask(restarted->synchronizeMessages(DeliveryProcessingScope::allDeliveries));
    EXPECT_EQ(restarted->tasks().size(), switched ? 4 : 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, HalfSwitchTest, testing::ValuesIn(halfSwitchRows),
                         [](const testing::TestParamInfo<HalfSwitchRow> &info) { return info.param.name; });

// The task file cannot be written when the start finishes the switch: this launch works on the backup
// all the same, and the record stays for the next start, which finishes it.
TEST_F(HalfSwitchFixture, AStartThatCannotWriteTheTaskFileLeavesTheSwitchForTheNext)
{
    leaveHalfSwitch({.name = "cursorWritten", .cursorWithSwitch = true});
    const auto failingTaskFile = std::make_shared<InterruptibleTaskStore>(folders.taskFile());
    failingTaskFile->failingSaves = 1;
    {
        const auto restarted = launch(failingTaskFile);
        awaitTask(restarted->prepareLocalServicesIfNeeded());
        EXPECT_EQ(restarted->syncState().kind, DeliverySyncState::Kind::failed);
        EXPECT_TRUE(restarted->syncState().detail.startsWith(QStringLiteral("本地收件箱保存失败：")))
            << restarted->syncState().detail.toStdString();
        EXPECT_EQ(restarted->messagesDatabasePath(), backup);
        EXPECT_EQ(rowIDsOf(restarted->tasks()), backupRowIDs);
    }
    EXPECT_NE(MessagesDatabaseLocation::path(QSettings()), backup);
    EXPECT_TRUE(awaitTask(JSONMessagesSyncCursorStore(folders.cursorFile()).loadSwitch()).has_value());

    const auto next = launch();
    awaitTask(next->prepareLocalServicesIfNeeded());
    EXPECT_EQ(next->messagesDatabasePath(), backup);
    EXPECT_EQ(MessagesDatabaseLocation::path(QSettings()), backup);
    EXPECT_EQ(rowIDsOf(awaitTask(JSONDeliveryTaskStore(folders.taskFile()).loadTasks())), backupRowIDs);
    EXPECT_FALSE(awaitTask(JSONMessagesSyncCursorStore(folders.cursorFile()).loadSwitch()).has_value());
}

// The choice cannot write the task file after it saved the switch: the switch is undone, the Mac's file
// stays in use with its row IDs and cursor, in this launch and the next.
TEST_F(MessagesDatabaseChoiceTest, ATaskFileThatCannotBeWrittenUndoesTheSwitch)
{
    store.reset();
    const auto failingTaskFile = std::make_shared<InterruptibleTaskStore>(folders.taskFile());
    DeliveryStoreServices services = folders.services();
    services.taskStore = failingTaskFile;
    DeliveryStore chooser({}, AppSafetySettings{}, std::move(services), true);
    awaitTask(chooser.prepareLocalServicesIfNeeded());
    awaitTask(chooser.synchronizeMessages(DeliveryProcessingScope::newMessages));
    const std::optional<MessagesReadCursor> cursor = chooser.messagesCursor();
    const QString backup = otherFile(QStringLiteral("sms.db"));
    writeDatabase(backup, MessagesDatabaseFixture::Journal::rollback, backupMessages);

    failingTaskFile->failingSaves = 1;
    awaitTask(chooser.chooseMessagesDatabase(backup));

    EXPECT_EQ(chooser.messagesConnectionState().kind, Kind::failed);
    EXPECT_TRUE(chooser.messagesConnectionState().detail.startsWith(QStringLiteral("更换 Messages 数据库失败：")))
        << chooser.messagesConnectionState().detail.toStdString();
    EXPECT_EQ(chooser.messagesDatabasePath(), folders.messagesDatabase());
    EXPECT_EQ(rowIDsOf(chooser.tasks()), macRowIDs);
    EXPECT_EQ(chooser.messagesCursor(), cursor);
    EXPECT_FALSE(QSettings().contains(MessagesDatabaseLocation::settingsKey()));
    JSONMessagesSyncCursorStore cursorStore(folders.cursorFile());
    EXPECT_EQ(awaitTask(cursorStore.load()), cursor);
    EXPECT_EQ(awaitTask(cursorStore.loadSwitch()), std::nullopt);

    const auto next = folders.makeStore();
    awaitTask(next->prepareLocalServicesIfNeeded());
    EXPECT_EQ(rowIDsOf(next->tasks()), macRowIDs);
    EXPECT_EQ(next->messagesCursor(), cursor);
}

// A run asked for while a switch writes its files does not read the old file: the message that only
// arrived meanwhile is imported once, under the new file's row ID.
TEST_F(MessagesDatabaseChoiceTest, NoRunReadsWhileASwitchWritesItsFiles)
{
    store.reset();
    DeliveryStoreServices services = folders.services();
    const auto held = holdStores(services, HeldLocalStores::Step::cursorWritten);
    DeliveryStore chooser({}, AppSafetySettings{}, std::move(services), true);
    awaitTask(chooser.prepareLocalServicesIfNeeded());
    awaitTask(chooser.synchronizeMessages(DeliveryProcessingScope::newMessages));
    ASSERT_EQ(rowIDsOf(chooser.tasks()), macRowIDs);
    // A message the Mac received after that run, which the backup holds too.
    ASSERT_TRUE(QFile::remove(folders.messagesDatabase()));
    writeDatabase(folders.messagesDatabase(), MessagesDatabaseFixture::Journal::rollback,
                  {{.rowID = 2, .minute = 10, .caseNumber = 101},
                   {.rowID = 3, .minute = 20, .caseNumber = 102},
                   {.rowID = 4, .minute = 30, .caseNumber = 103}});
    const QString backup = otherFile(QStringLiteral("sms.db"));
    writeDatabase(backup, MessagesDatabaseFixture::Journal::rollback, backupMessages);

    held->arm();
    QCoro::Task<> switching = chooser.chooseMessagesDatabase(backup);
    ASSERT_TRUE(reachesHold(*held));
    EXPECT_TRUE(chooser.isSwitchingMessagesDatabase());
    for (const DeliveryProcessingScope scope : {DeliveryProcessingScope::newMessages, DeliveryProcessingScope::allDeliveries}) {
        chooser.startProcessing(scope);
        ASSERT_NO_FATAL_FAILURE(waitForRunToEnd(chooser));
        EXPECT_EQ(chooser.tasks().size(), 2) << "a run read the old file during the switch";
    }
    held->release();
    awaitTask(std::move(switching));
    ASSERT_EQ(chooser.messagesConnectionState().kind, Kind::available) << chooser.messagesConnectionState().detail.toStdString();
    EXPECT_FALSE(chooser.isSwitchingMessagesDatabase());

    awaitTask(chooser.synchronizeMessages(DeliveryProcessingScope::newMessages));
    awaitTask(chooser.synchronizeMessages(DeliveryProcessingScope::allDeliveries));
    EXPECT_EQ(caseNumbersOf(chooser), (QStringList{caseNumberText(100), caseNumberText(101), caseNumberText(102),
                                                   caseNumberText(103)}));
    for (const DeliveryTask &task : chooser.tasks())
        EXPECT_GE(task.messageID, 50) << task.caseNumber.value_or(QString()).toStdString();
}

// Work that refuses a choice of the Messages database while it runs, held at its first write of the task file.
struct RefusingWorkRow {
    const char *name;
    std::function<QCoro::Task<>(DeliveryStore &store)> start;
    // What the 12368 row says once the work has ended.
    ServiceConnectionState afterwards;
};

const RefusingWorkRow refusingWorkRows[] = {
    {.name = "syncSavingItsTasks",
     .start = [](DeliveryStore &store) { return store.synchronizeMessages(DeliveryProcessingScope::newMessages); },
     .afterwards = ServiceConnectionState::available(QStringLiteral("只读同步连接正常"))},
    {.name = "clearingOfLocalRecords",
     .start = [](DeliveryStore &store) { return store.clearLocalRecords(); },
     .afterwards = ServiceConnectionState::notChecked()},
};

class RefusedChoiceTest : public MessagesDatabaseChoiceTest, public testing::WithParamInterface<RefusingWorkRow> {};

// The row says why the choice was refused while the work runs, and what holds once it has ended.
TEST_P(RefusedChoiceTest, SaysWhyOnlyWhileTheWorkRuns)
{
    store.reset();
    DeliveryStoreServices services = folders.services();
    const auto held = holdStores(services, HeldLocalStores::Step::taskFileWrite);
    DeliveryStore chooser({}, AppSafetySettings{}, std::move(services), true);
    awaitTask(chooser.prepareLocalServicesIfNeeded());
    const QString backup = otherFile(QStringLiteral("sms.db"));
    writeDatabase(backup, MessagesDatabaseFixture::Journal::rollback, backupMessages);

    held->arm();
    QCoro::Task<> working = GetParam().start(chooser);
    ASSERT_TRUE(reachesHold(*held));
    awaitTask(chooser.chooseMessagesDatabase(backup));
    EXPECT_EQ(chooser.messagesConnectionState(),
              ServiceConnectionState::failed(QStringLiteral("正在同步、处理或整理本地记录，完成后再更换 Messages 数据库。")))
        << chooser.messagesConnectionState().detail.toStdString();

    held->release();
    awaitTask(std::move(working));
    EXPECT_EQ(chooser.messagesConnectionState(), GetParam().afterwards)
        << chooser.messagesConnectionState().detail.toStdString();
    EXPECT_EQ(chooser.messagesDatabasePath(), folders.messagesDatabase());
    awaitTask(chooser.drained());
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedChoiceTest, testing::ValuesIn(refusingWorkRows),
                         [](const testing::TestParamInfo<RefusingWorkRow> &info) { return info.param.name; });

// A backup with the two known messages under other row IDs and a newer one: a switch to it reads on after
// the known ones, so its cursor in a cleared data folder would skip them.
const QList<CourtMessage> newerBackupMessages{{.rowID = 51, .minute = 10, .caseNumber = 101},
                                              {.rowID = 52, .minute = 20, .caseNumber = 102},
                                              {.rowID = 53, .minute = 30, .caseNumber = 103}};
const QMap<QString, qint64> newerBackupRowIDs{
    {caseNumberText(101), 51}, {caseNumberText(102), 52}, {caseNumberText(103), 53}};

// One step of a switch to that backup held while 清除本机记录 is pressed, and how the held call ends.
struct HeldSwitchRow {
    const char *name;
    HeldLocalStores::Step step = HeldLocalStores::Step::cursorWritten;
    // The held call fails, as the task file's rename does once its folder was set aside: the switch is undone.
    bool fails = false;
};

const HeldSwitchRow heldSwitchRows[] = {
    {.name = "cursorWritten", .step = HeldLocalStores::Step::cursorWritten},
    {.name = "taskFileWriteHeld", .step = HeldLocalStores::Step::taskFileWrite},
    {.name = "taskFileWriteFails", .step = HeldLocalStores::Step::taskFileWrite, .fails = true},
    {.name = "settingWritten", .step = HeldLocalStores::Step::settingWritten},
};

class ClearDuringASwitchTest : public HalfSwitchFixture, public testing::WithParamInterface<HeldSwitchRow> {};

// 清除本机记录 and 清理恢复副本 are refused while a switch writes its files: the data folder keeps the cursor
// of the file in use, and 仅处理新收 then finds every delivery of that file, in this launch and the next.
TEST_P(ClearDuringASwitchTest, IsRefusedAndTheNextRunFindsEveryDelivery)
{
    const HeldSwitchRow &row = GetParam();
    store.reset();
    // The next launch takes the file the settings name.
    QSettings settings;
    awaitTask(MessagesDatabaseLocation::remember(settings, folders.messagesDatabase()));
    writeDatabase(backup, MessagesDatabaseFixture::Journal::rollback, newerBackupMessages);
    {
        DeliveryStoreServices services = folders.services();
        const auto held = holdStores(services, row.step);
        DeliveryStore chooser({}, AppSafetySettings{}, std::move(services), true);
        awaitTask(chooser.prepareLocalServicesIfNeeded());
        awaitTask(chooser.synchronizeMessages(DeliveryProcessingScope::newMessages));
        ASSERT_EQ(rowIDsOf(chooser.tasks()), macRowIDs);

        held->arm();
        QCoro::Task<> switching = chooser.chooseMessagesDatabase(backup);
        ASSERT_TRUE(reachesHold(*held));
        EXPECT_FALSE(chooser.canManageLocalData());
        const QList<DeliveryTask> duringSwitch = chooser.tasks();
        awaitTask(chooser.cleanUpArchivedStagingCopies());
        EXPECT_EQ(chooser.localDataMaintenanceMessage(), QStringLiteral("正在处理送达事项，请完成后再清理暂存副本。"));
        awaitTask(chooser.clearLocalRecords());
        EXPECT_EQ(chooser.localDataMaintenanceMessage(), QStringLiteral("正在处理送达事项，请完成后再清除本地记录。"));
        EXPECT_EQ(chooser.tasks(), duringSwitch);
        if (row.fails)
            held->releaseFailing();
        else
            held->release();
        awaitTask(std::move(switching));
        EXPECT_FALSE(chooser.isSwitchingMessagesDatabase());
        EXPECT_TRUE(chooser.canManageLocalData());
        EXPECT_EQ(chooser.messagesDatabasePath(), row.fails ? folders.messagesDatabase() : backup);

        JSONMessagesSyncCursorStore cursorStore(folders.cursorFile());
        EXPECT_EQ(awaitTask(cursorStore.load()), chooser.messagesCursor()) << "the data folder holds another cursor";
        EXPECT_EQ(awaitTask(cursorStore.loadSwitch()), std::nullopt);
        awaitTask(chooser.synchronizeMessages(DeliveryProcessingScope::newMessages));
        EXPECT_EQ(rowIDsOf(chooser.tasks()), row.fails ? macRowIDs : newerBackupRowIDs);
    }

    const auto next = launch();
    awaitTask(next->prepareLocalServicesIfNeeded());
    EXPECT_EQ(next->messagesDatabasePath(), row.fails ? folders.messagesDatabase() : backup);
    awaitTask(next->synchronizeMessages(DeliveryProcessingScope::newMessages));
    EXPECT_EQ(rowIDsOf(next->tasks()), row.fails ? macRowIDs : newerBackupRowIDs);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClearDuringASwitchTest, testing::ValuesIn(heldSwitchRows),
                         [](const testing::TestParamInfo<HeldSwitchRow> &info) { return info.param.name; });

} // namespace
