#include "FileOpenHold.h"
#include "LaunchedProgram.h"
#include "SeededHome.h"

#include "common/RadicaleServer.h"
#include "common/TestSupport.h"
#include "intake/MessagesDatabaseLocation.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int switchLaunchTimeout = 180000;
// The copy of the Messages database numbers the same messages from here on.
constexpr qint64 copyRowIDOffset = 1000;

// Where the launch that switches to the copy is stopped, to be killed there.
enum class Stop { none, insideTheCursorWrite, cursorWritten, taskFileWritten, settingWritten };

struct SwitchKillCase {
    const char *name;
    Stop stop;
    // What the files say when the launch is killed.
    bool cursorFileHoldsTheSwitch = false;
    bool taskFileHasTheCopysRowIDs = false;
    bool settingNamesTheCopy = false;
    // After the restart: the copy is in use, its row IDs in the tasks (the kill came after the commit point).
    bool switched = false;
};

void PrintTo(const SwitchKillCase &killCase, std::ostream *stream)
{
    *stream << killCase.name;
}

const SwitchKillCase switchKillCases[] = {
    {.name = "not_killed", .stop = Stop::none, .taskFileHasTheCopysRowIDs = true, .settingNamesTheCopy = true,
     .switched = true},
    {.name = "inside_the_first_cursor_write", .stop = Stop::insideTheCursorWrite},
    {.name = "cursor_written", .stop = Stop::cursorWritten, .cursorFileHoldsTheSwitch = true, .switched = true},
    {.name = "task_file_written", .stop = Stop::taskFileWritten, .cursorFileHoldsTheSwitch = true,
     .taskFileHasTheCopysRowIDs = true, .switched = true},
    {.name = "setting_written", .stop = Stop::settingWritten, .cursorFileHoldsTheSwitch = true,
     .taskFileHasTheCopysRowIDs = true, .settingNamesTheCopy = true, .switched = true},
};

// Each stored task as its ID, row ID, status and case number.
struct StoredTask {
    QString id;
    qint64 messageID = 0;
    QString status;
    QString caseNumber;

    bool operator==(const StoredTask &) const = default;
};

void PrintTo(const StoredTask &task, std::ostream *stream)
{
    *stream << task.id.toStdString() << " row " << task.messageID << ' ' << task.status.toStdString() << ' '
            << task.caseNumber.toStdString();
}

QList<StoredTask> tasksInTheTaskFile(const SeededHome &home)
{
    QList<StoredTask> tasks;
    for (const QJsonValue &value : QJsonDocument::fromJson(readTestFile(home.taskFile())).array()) {
        const QJsonObject task = value.toObject();
        tasks.append({.id = task.value(QStringLiteral("id")).toString(),
                      .messageID = task.value(QStringLiteral("messageID")).toInteger(),
                      .status = task.value(QStringLiteral("status")).toString(),
                      .caseNumber = task.value(QStringLiteral("caseNumber")).toString()});
    }
    std::sort(tasks.begin(), tasks.end(), [](const StoredTask &first, const StoredTask &second) { return first.id < second.id; });
    return tasks;
}

// The tasks as they are in the copy.
QList<StoredTask> movedToTheCopy(QList<StoredTask> tasks)
{
    for (StoredTask &task : tasks)
        task.messageID += copyRowIDOffset;
    return tasks;
}

// How many lines of the log tell of a document fetched from the court, or planned to be.
int downloadLines(const SeededHome &home)
{
    int lines = 0;
    for (const AuditEvent &event : JSONLAuditStore::decodeLog(readTestFile(home.auditLog()))) {
        if (event.kind == AuditEventKind::downloadPlanned || event.kind == AuditEventKind::documentDownloaded
            || event.kind == AuditEventKind::documentDeduplicated)
            ++lines;
    }
    return lines;
}

QString rememberedMessagesDatabase(const SeededHome &home)
{
    return QSettings(home.settingsFile(), QSettings::IniFormat).value(MessagesDatabaseLocation::settingsKey()).toString();
}

// The names in the data folder of a save's temporary file.
QStringList temporaries(const SeededHome &home)
{
    return QDir(home.dataFolder())
        .entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
}

// A seeded home that a run, not killed, has taken through both deliveries: every document filed, the
// hearing in the calendar.
class InterruptedSwitchTest : public testing::TestWithParam<SwitchKillCase>
{
protected:
    void SetUp() override
    {
        if (!RadicaleServer::isInstalled())
            GTEST_SKIP() << "radicale is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(folder.isValid());
        const QString failure = calendarServer.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        LaunchedProgram seeding(home, {QStringLiteral("seed"), calendarServer.baseURL(), calendarServer.userName()});
        ASSERT_TRUE(seeding.waitForEnd(60000));
        ASSERT_TRUE(seeding.exitedWithSuccess()) << seeding.report();
        LaunchedProgram run(home, {QStringLiteral("run"), calendarServer.password()});
        ASSERT_TRUE(run.waitForEnd(switchLaunchTimeout)) << run.report();
        ASSERT_TRUE(run.endedCleanly()) << run.report();
    }

    QStringList switchArguments() const { return {QStringLiteral("switch"), calendarServer.password(), copy()}; }
    QString copy() const { return home.path() + QStringLiteral("/Library/Messages/copy.db"); }

    QTemporaryDir folder;
    SeededHome home{folder.path() + QStringLiteral("/home")};
    RadicaleServer calendarServer;
};

// The launch that switches to a copy of the Messages database with other row IDs is killed at one of the
// switch's file steps, then the program is started again, and once more to run "完整处理": the tasks are
// those the run before the switch left, with one file's row IDs and that file in use, no task doubled and
// no document fetched again.
TEST_P(InterruptedSwitchTest, NextStartLeavesOneFileInUseAndTheRunDoublesNothing)
{
    const SwitchKillCase killCase = GetParam();
    const QList<StoredTask> before = tasksInTheTaskFile(home);
    ASSERT_EQ(before.size(), 2) << readTestFile(home.taskFile()).toStdString();
    const QStringList filed = filesBelow(home.caseRoot());
    const int downloads = downloadLines(home);
    SeededHome::writeMessages(copy(), copyRowIDOffset);

    {
        std::unique_ptr<FileOpenHold> openHold;
        QStringList arguments = switchArguments();
        switch (killCase.stop) {
        case Stop::none:
            break;
        case Stop::insideTheCursorWrite:
            openHold = std::make_unique<FileOpenHold>(home.dataFolder(), JSONMessagesSyncCursorStore::temporaryName());
            if (!openHold->unavailableReason().isEmpty())
                GTEST_SKIP() << openHold->unavailableReason().toStdString();
            break;
        case Stop::cursorWritten:
            arguments << QStringLiteral("hold-switch") << QStringLiteral("cursor");
            break;
        case Stop::taskFileWritten:
            arguments << QStringLiteral("hold-switch") << QStringLiteral("tasks");
            break;
        case Stop::settingWritten:
            arguments << QStringLiteral("hold-switch") << QStringLiteral("setting");
            break;
        }
        LaunchedProgram switching(home, arguments);
        if (killCase.stop == Stop::none) {
            ASSERT_TRUE(switching.waitForEnd(switchLaunchTimeout)) << switching.report();
            ASSERT_TRUE(switching.endedCleanly()) << switching.report();
        } else {
            const bool stopped = QTest::qWaitFor(
                [&] { return !switching.isRunning() || (openHold ? openHold->isHolding() : switching.hasSaid("switch held")); },
                switchLaunchTimeout);
            ASSERT_TRUE(stopped && switching.isRunning()) << switching.report();
            switching.killGroup();
        }
    }

    // Where the kill came: what the files said then.
    const QByteArray cursorFile = readTestFile(home.cursorFile());
    EXPECT_EQ(JSONMessagesSyncCursorStore::decodeSwitch(cursorFile).has_value(), killCase.cursorFileHoldsTheSwitch)
        << cursorFile.toStdString();
    EXPECT_EQ(tasksInTheTaskFile(home), killCase.taskFileHasTheCopysRowIDs ? movedToTheCopy(before) : before);
    EXPECT_EQ(rememberedMessagesDatabase(home) == copy(), killCase.settingNamesTheCopy);
    if (killCase.stop == Stop::insideTheCursorWrite) {
        EXPECT_EQ(temporaries(home), QStringList{JSONMessagesSyncCursorStore::temporaryName()});
    }

    // One file's row IDs in the tasks, that file remembered, no switch left recorded and no temporary left.
    const QList<StoredTask> expected = killCase.switched ? movedToTheCopy(before) : before;
    const auto expectOneFile = [&] {
        EXPECT_EQ(tasksInTheTaskFile(home), expected) << readTestFile(home.taskFile()).toStdString();
        if (killCase.switched) {
            EXPECT_EQ(rememberedMessagesDatabase(home), copy());
        } else {
            EXPECT_NE(rememberedMessagesDatabase(home), copy());
        }
        EXPECT_FALSE(JSONMessagesSyncCursorStore::decodeSwitch(readTestFile(home.cursorFile())).has_value());
        EXPECT_TRUE(temporaries(home).isEmpty()) << temporaries(home).join(QLatin1Char(' ')).toStdString();
    };

    // The start alone settles it.
    LaunchedProgram opened(home, {QStringLiteral("open"), calendarServer.password()});
    ASSERT_TRUE(opened.waitForEnd(switchLaunchTimeout)) << opened.report();
    ASSERT_TRUE(opened.endedCleanly()) << opened.report();
    expectOneFile();

    // Then "完整处理" knows every message of that file: no task is doubled and no document fetched again.
    LaunchedProgram again(home, {QStringLiteral("run"), calendarServer.password()});
    ASSERT_TRUE(again.waitForEnd(switchLaunchTimeout)) << again.report();
    ASSERT_TRUE(again.endedCleanly()) << again.report();
    expectOneFile();
    EXPECT_EQ(downloadLines(home), downloads) << readTestFile(home.auditLog()).toStdString();
    EXPECT_EQ(filesBelow(home.caseRoot()), filed);
}

INSTANTIATE_TEST_SUITE_P(Steps, InterruptedSwitchTest, testing::ValuesIn(switchKillCases),
                         [](const testing::TestParamInfo<SwitchKillCase> &info) { return std::string(info.param.name); });

// A kill while the switch saved the setting left the settings' lock file behind, empty as Qt makes it
// before it writes its number into it. The next start finishes the switch and saves the setting without
// waiting for the lock's age, however recent the kill.
TEST(LeftSettingsLockTest, TheNextStartFinishesTheSwitchWithoutWaitingForTheLock)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const SeededHome home(folder.path() + QStringLiteral("/home"));
    // The switch needs no calendar: nothing listens where the seeded account's would be.
    LaunchedProgram seeding(home,
                            {QStringLiteral("seed"), QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("nobody")});
    ASSERT_TRUE(seeding.waitForEnd(60000));
    ASSERT_TRUE(seeding.exitedWithSuccess()) << seeding.report();
    const QString copy = home.path() + QStringLiteral("/Library/Messages/copy.db");
    SeededHome::writeMessages(copy, copyRowIDOffset);
    {
        LaunchedProgram switching(home, {QStringLiteral("switch"), QStringLiteral("secret"), copy,
                                         QStringLiteral("hold-switch"), QStringLiteral("cursor")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !switching.isRunning() || switching.hasSaid("switch held"); },
                                    switchLaunchTimeout));
        ASSERT_TRUE(switching.isRunning()) << switching.report();
        switching.killGroup();
    }
    ASSERT_TRUE(JSONMessagesSyncCursorStore::decodeSwitch(readTestFile(home.cursorFile())).has_value());
    ASSERT_NE(rememberedMessagesDatabase(home), copy);
    const QString settingsLock = home.settingsFile() + QStringLiteral(".lock");
    writeTestFile(settingsLock, {});

    LaunchedProgram program(home, {}, QStringLiteral(TESSARUNE_TEST_PROGRAM));
    const auto switchFinished = [&] {
        // As recent as a kill a moment ago for as long as the lock is there: only a holder may keep the
        // launch waiting, never the lock's age.
        QFile lock(settingsLock);
        if (lock.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            lock.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        return rememberedMessagesDatabase(home) == copy
               && !JSONMessagesSyncCursorStore::decodeSwitch(readTestFile(home.cursorFile())).has_value();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return switchFinished() || !program.isRunning(); }, switchLaunchTimeout));
    ASSERT_TRUE(program.isRunning()) << program.report();
    ASSERT_TRUE(switchFinished()) << "the start has not finished the switch: the settings name \""
                                  << rememberedMessagesDatabase(home).toStdString() << '"';
    EXPECT_FALSE(QFileInfo::exists(settingsLock));

    program.terminate();
    ASSERT_TRUE(program.waitForEnd(switchLaunchTimeout)) << program.report();
    EXPECT_TRUE(program.exitedWithSuccess()) << program.report();
}

} // namespace
