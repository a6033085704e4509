/*
 * Runs JSONLAuditStore on a log that holds one JSON event per line, inside a temporary directory.
 * Appending adds lines after whatever is there, damaged bytes included; appendIfAbsent does so
 * only if no whole event in the file has the same ID. A load returns the events or throws
 * AuditStoreError, which carries the kind of damage, the first bad line counted from 1 and the
 * whole events that could still be read. A link or FIFO in the log's place raises FileSystemError
 * instead. IDs are random, so tests keep the events they write and compare against those same
 * objects.
 */
#include "model/AuditStoreError.h"
#include "model/JSONLAuditStore.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include "common/TestSupport.h"
#include "common/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>
#include <vector>

namespace {

// messageRowID sits next to the lowest qint64 so that a round trip through a double would show:
// the minimum plus 1 would be rounded back to the minimum. The number also sets the time and the
// document name, so events differ in more than their IDs.
AuditEvent event(int number, std::optional<QUuid> taskID = std::nullopt)
{
    return AuditEvent{.id = QUuid::createUuid(),
                      .occurredAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + number, QTimeZone::utc()),
                      .kind = AuditEventKind::documentArchived,
                      .outcome = AuditOutcome::succeeded,
                      .taskID = taskID,
                      .messageRowID = std::numeric_limits<qint64>::min() + number,
                      .documentName = QStringLiteral("传票%1.pdf").arg(number),
                      .archiveOperation = CaseArchiveOperation::initialArchive};
}

class AuditStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temporary.isValid());
        // Only the name is set here. The first test relies on the folder being absent, and others
        // create it when they need it.
        folder = m_temporary.path() + QStringLiteral("/泰萨伦");
        path = folder + QStringLiteral("/audit-events-v1.jsonl");
    }

    QTemporaryDir m_temporary;
    QString folder;
    QString path;
};

} // namespace

TEST_F(AuditStoreTest, MissingLogIsEmptyAndAppendCreatesItPrivately)
{
    JSONLAuditStore store(path);
    EXPECT_TRUE(awaitTask(store.loadEvents()).isEmpty());
    // Loading a missing log must not create anything, not even the folder; the first append does
    // that.
    EXPECT_FALSE(QFile::exists(folder));

    const AuditEvent first = event(1);
    const AuditEvent second = event(2, QUuid::createUuid());
    awaitTask(store.append(first));
    awaitTask(store.append(second));
    EXPECT_EQ(PosixFiles::status(folder)->mode, 0700u);
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
    EXPECT_EQ(awaitTask(store.loadEvents()), (QList<AuditEvent>{first, second}));

    const QList<QByteArray> lines = readTestFile(path).split('\n');
    // Two lines that each end in a feed split into three parts, the last one empty. The assertion
    // is fatal because the lines below index into the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(2).isEmpty()) << "every line ends with one line feed";
    EXPECT_EQ(lines.at(0), first.encodeLine());
    // An event without a task leaves the key out altogether rather than writing null.
    EXPECT_FALSE(QJsonDocument::fromJson(lines.at(0)).object().contains(QStringLiteral("taskID")));
}

// The folder starts as 0705 and the file as 0604. Afterwards the file is 0600 while the folder
// still has 0705: permissions of a folder that already exists are left to its owner.
TEST_F(AuditStoreTest, PrepareTightensTheFileButLeavesAnExistingFolder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther);
    writeTestFile(path, "");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    JSONLAuditStore store(path);
    awaitTask(store.prepareStorage());
    EXPECT_EQ(PosixFiles::status(folder)->mode, 0705u);
    EXPECT_EQ(PosixFiles::status(path)->mode, 0600u);
    EXPECT_TRUE(awaitTask(store.loadEvents()).isEmpty());
}

struct DamagedLogRow {
    const char *name;
    // "<A>" and "<B>" stand for two valid event lines, "<K>" for one of an unknown kind.
    const char *content;
    // Rows that expect an error leave this at zero, and rows that read well leave the three fields
    // after expectedCase at zero or null; the test reads only the group that applies.
    int expectedEventCount; // when the log reads without error
    std::optional<AuditStoreError::Case> expectedCase;
    int lineNumber;
    int recoveredCount;
    const char *message;
};

const DamagedLogRow damagedLogRows[] = {
    {.name = "twoLinesWithoutFinalFeed", .content = "<A>\n<B>", .expectedEventCount = 2},
    {.name = "empty", .content = "", .expectedEventCount = 0},
    {.name = "cutThirdLine", .content = "<A>\n<B>\n{\"id\":\"12", .expectedCase = AuditStoreError::Case::truncatedTail,
     .lineNumber = 3, .recoveredCount = 2, .message = "审计日志尾行（第 3 行）不完整；已保留 2 条合法记录。"},
    {.name = "cutThirdLineWithFeed", .content = "<A>\n<B>\n{\"id\":\"12\n", .expectedCase = AuditStoreError::Case::invalidLine,
     .lineNumber = 3, .recoveredCount = 2, .message = "审计日志第 3 行损坏；已保留 2 条合法记录。"},
    {.name = "emptyLineBetween", .content = "<A>\n\n<B>\n", .expectedCase = AuditStoreError::Case::invalidLine,
     .lineNumber = 2, .recoveredCount = 2, .message = "审计日志第 2 行损坏；已保留 2 条合法记录。"},
    {.name = "onlyALineFeed", .content = "\n", .expectedCase = AuditStoreError::Case::invalidLine, .lineNumber = 1,
     .recoveredCount = 0, .message = "审计日志第 1 行损坏；已保留 0 条合法记录。"},
    {.name = "unknownKind", .content = "<A>\n<K>\n<B>\n", .expectedCase = AuditStoreError::Case::invalidLine, .lineNumber = 2,
     .recoveredCount = 2, .message = "审计日志第 2 行损坏；已保留 2 条合法记录。"},
    {.name = "tornLineInTheMiddle", .content = "<A>\n{\"id\":\"3F\n<B>\n", .expectedCase = AuditStoreError::Case::invalidLine,
     .lineNumber = 2, .recoveredCount = 2, .message = "审计日志第 2 行损坏；已保留 2 条合法记录。"},
};

// The file fixture and the row parameter are joined here, so each row runs in its own directory.
class DamagedLogTest : public AuditStoreTest, public testing::WithParamInterface<DamagedLogRow> {};

TEST_P(DamagedLogTest, ReportsTheFirstBadLineAndKeepsEveryWholeEvent)
{
    const DamagedLogRow &row = GetParam();
    const AuditEvent a = event(1);
    const AuditEvent b = event(2);
    QByteArray unknownKind = a.encodeLine();
    // The line stays well-formed JSON; only the value of its kind is one the decoder does not
    // know.
    unknownKind.replace("documentArchived", "documentShredded");
    QByteArray content(row.content);
    // The markers are filled in at run time because the IDs are new on each run. The recovered
    // events can then be compared with a and b themselves.
    content.replace("<A>", a.encodeLine()).replace("<K>", unknownKind).replace("<B>", b.encodeLine());
    writeTestFile(path, content);

    JSONLAuditStore store(path);
    if (!row.expectedCase) {
        // Taking the first n of {a, b} covers both readable rows: 2 gives both events, 0 gives an
        // empty list.
        EXPECT_EQ(awaitTask(store.loadEvents()), (QList<AuditEvent>{a, b}.first(row.expectedEventCount)));
        return;
    }
    try {
        awaitTask(store.loadEvents());
        FAIL() << "a damaged log was read";
    } catch (const AuditStoreError &error) {
        EXPECT_EQ(error.errorCase(), *row.expectedCase);
        EXPECT_EQ(error.lineNumber(), row.lineNumber);
        EXPECT_EQ(error.recoveredEvents(), (QList<AuditEvent>{a, b}.first(row.recoveredCount)));
        EXPECT_EQ(error.message(), QString::fromUtf8(row.message));
    }
    // A damaged line holds no whole event: a checked append goes on, and a whole event is not repeated.
    const AuditEvent third = event(3);
    EXPECT_TRUE(awaitTask(store.appendIfAbsent(third)));
    // With nothing recovered, a was never in the file, so the call would rightly write it and
    // return true.
    if (row.recoveredCount > 0) {
        EXPECT_FALSE(awaitTask(store.appendIfAbsent(a)));
    }
    // The old bytes must remain as a prefix, damage included. Only the start and the end are
    // compared, since a feed is added in between when the old content did not end with one.
    EXPECT_TRUE(readTestFile(path).startsWith(content));
    EXPECT_TRUE(readTestFile(path).endsWith(third.encodeLine() + '\n'));
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedLogTest, testing::ValuesIn(damagedLogRows),
                         [](const testing::TestParamInfo<DamagedLogRow> &info) { return info.param.name; });

TEST_F(AuditStoreTest, AppendAfterATornLastLineStartsANewLine)
{
    const AuditEvent before = event(1);
    const AuditEvent after = event(2);
    const QByteArray torn = before.encodeLine() + "\n{\"id\":\"3F";
    writeTestFile(path, torn);
    JSONLAuditStore store(path);

    awaitTask(store.append(after));
    // The added feed closes the torn line. Without it the new event would join the fragment and
    // both would be unreadable.
    EXPECT_EQ(readTestFile(path), torn + '\n' + after.encodeLine() + '\n');
    try {
        awaitTask(store.loadEvents());
        FAIL() << "the torn line vanished";
    } catch (const AuditStoreError &error) {
        EXPECT_EQ(error.errorCase(), AuditStoreError::Case::invalidLine);
        EXPECT_EQ(error.lineNumber(), 2);
        EXPECT_EQ(error.recoveredEvents(), (QList<AuditEvent>{before, after}));
    }
}

TEST_F(AuditStoreTest, AppendAfterAWholeLineWithoutFeedKeepsBoth)
{
    const AuditEvent before = event(1);
    const AuditEvent after = event(2);
    // The last line is complete and lacks only its feed, as if the write had stopped one byte
    // early. The append must supply that byte, or two objects would share a line.
    writeTestFile(path, before.encodeLine());
    JSONLAuditStore store(path);
    awaitTask(store.append(after));
    EXPECT_EQ(awaitTask(store.loadEvents()), (QList<AuditEvent>{before, after}));
}

// Events appended together land as whole lines in their order, after a last line a crash cut off, and
// count as written for a checked append.
TEST_F(AuditStoreTest, EventsAppendedTogetherFollowACutOffLineInOrder)
{
    // Twenty bytes are only the beginning of an encoded event, so this line can never be read as
    // one.
    const QByteArray cutOff = event(0).encodeLine().left(20);
    writeTestFile(path, cutOff);
    JSONLAuditStore store(path);
    const QList<AuditEvent> together{event(1), event(2, QUuid::createUuid()), event(3)};
    awaitTask(store.append(together));

    // One feed closes the cut-off line, then each event brings its own; the group adds no blank
    // line between them.
    EXPECT_EQ(readTestFile(path), cutOff + '\n' + together[0].encodeLine() + '\n' + together[1].encodeLine() + '\n'
                                      + together[2].encodeLine() + '\n');
    try {
        awaitTask(store.loadEvents());
        ADD_FAILURE() << "the cut-off line was not reported";
    } catch (const AuditStoreError &error) {
        EXPECT_EQ(error.lineNumber(), 1);
        EXPECT_EQ(error.recoveredEvents(), together);
    }
    // The middle event is asked for, so the ID check has to know the whole group and not just its
    // first or last line.
    EXPECT_FALSE(awaitTask(store.appendIfAbsent(together[1])));
}

TEST_F(AuditStoreTest, AppendIfAbsentWritesEachIdOnce)
{
    JSONLAuditStore store(path);
    const AuditEvent first = event(1);
    EXPECT_TRUE(awaitTask(store.appendIfAbsent(first)));
    const QByteArray once = readTestFile(path);
    // Time, row ID and document name all differ from the first event, so only the copied ID can
    // make the store refuse it.
    AuditEvent sameId = event(9);
    sameId.id = first.id;
    EXPECT_FALSE(awaitTask(store.appendIfAbsent(sameId)));
    EXPECT_EQ(readTestFile(path), once);
    EXPECT_TRUE(awaitTask(store.appendIfAbsent(event(2))));
    EXPECT_EQ(awaitTask(store.loadEvents()).size(), 2);
}

TEST_F(AuditStoreTest, AppendIfAbsentKnowsAWholeLastLineWithoutFeed)
{
    const AuditEvent last = event(1);
    // The last event has no feed after it but is whole, so its ID counts as present. The load
    // still finds two events, which shows that nothing was added.
    writeTestFile(path, event(0).encodeLine() + '\n' + last.encodeLine());
    JSONLAuditStore store(path);
    EXPECT_FALSE(awaitTask(store.appendIfAbsent(last)));
    EXPECT_EQ(awaitTask(store.loadEvents()).size(), 2);
}

// Long enough to be decoded in several batches: the first damage by line still wins, and every whole
// event comes back in the order of the file.
TEST_F(AuditStoreTest, LongLogReportsItsFirstDamagedLineAndKeepsTheRestInOrder)
{
    constexpr int lineCount = 20000;
    QList<AuditEvent> whole;
    QByteArray content;
    for (int number = 1; number <= lineCount; ++number) {
        // Two damaged lines lie far apart. Whichever is decoded first, 12345 must be reported and
        // not 17000, and the other 19998 events must come back in file order.
        if (number == 12345 || number == 17000) {
            content += "{\"id\":\"12\n";
            continue;
        }
        whole.append(event(number));
        content += whole.last().encodeLine() + '\n';
    }
    writeTestFile(path, content);
    JSONLAuditStore store(path);
    try {
        awaitTask(store.loadEvents());
        FAIL() << "a damaged log was read";
    } catch (const AuditStoreError &error) {
        EXPECT_EQ(error.errorCase(), AuditStoreError::Case::invalidLine);
        EXPECT_EQ(error.lineNumber(), 12345);
        EXPECT_EQ(error.recoveredEvents(), whole);
    }
}

// A line over the limit is damaged and not kept, wherever the reads cut it; the lines around it are.
TEST_F(AuditStoreTest, LineOverTheLimitIsDamagedAndTheLinesAroundItAreKept)
{
    const AuditEvent before = event(1);
    const AuditEvent after = event(2);
    // The braces add two bytes to the x's, so the line is three bytes over the limit.
    const QByteArray overLong = '{' + QByteArray(JSONLAuditStore::maximumLineLength + 1, 'x') + '}';
    // The feed matters here as well: an overlong line that ends in one is an invalidLine, while
    // the same bytes at the end of the file are a truncatedTail.
    const struct {
        QByteArray content;
        AuditStoreError::Case expectedCase;
        int lineNumber;
        QList<AuditEvent> recovered;
    } cases[] = {
        {before.encodeLine() + '\n' + overLong + '\n' + after.encodeLine() + '\n', AuditStoreError::Case::invalidLine,
         2, {before, after}},
        {before.encodeLine() + '\n' + overLong, AuditStoreError::Case::truncatedTail, 2, {before}},
    };
    for (const auto &[content, expectedCase, lineNumber, recovered] : cases) {
        writeTestFile(path, content);
        JSONLAuditStore store(path);
        try {
            awaitTask(store.loadEvents());
            // ADD_FAILURE records the problem and lets the loop go on to the next case, where FAIL
            // would leave the test.
            ADD_FAILURE() << "a damaged log was read";
        } catch (const AuditStoreError &error) {
            EXPECT_EQ(error.errorCase(), expectedCase);
            EXPECT_EQ(error.lineNumber(), lineNumber);
            EXPECT_EQ(error.recoveredEvents(), recovered);
        }
    }
}

TEST_F(AuditStoreTest, AppendIfAbsentSeesEventsAnotherWriterAdded)
{
    JSONLAuditStore store(path);
    const AuditEvent first = event(1);
    EXPECT_TRUE(awaitTask(store.appendIfAbsent(first)));
    const AuditEvent written = event(2);
    // The line is added behind the store's back, after its first checked append. A store that
    // remembered only the IDs it wrote itself would add this event a second time.
    writeTestFile(path, readTestFile(path) + written.encodeLine() + '\n');
    EXPECT_FALSE(awaitTask(store.appendIfAbsent(written)));
    EXPECT_EQ(awaitTask(store.loadEvents()), (QList<AuditEvent>{first, written}));
}

TEST_F(AuditStoreTest, ALogSwappedForAFifoIsRefusedWithoutWaiting)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    // Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a store that opened it that way would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    JSONLAuditStore store(path);
    EXPECT_THROW(awaitTask(store.loadEvents()), FileSystemError);
}

TEST_F(AuditStoreTest, LinesFollowTheOrderOfTheCalls)
{
    JSONLAuditStore store(path);
    QList<AuditEvent> events;
    std::vector<QCoro::Task<>> calls;
    for (int number = 0; number < 20; ++number) {
        // The times run backwards, from 100 down to 81 seconds past the base, so sorting by time
        // would not give the expected order. All the calls are made before any is awaited.
        events.append(event(100 - number));
        calls.push_back(store.append(events.last()));
    }
    for (QCoro::Task<> &call : calls)
        awaitTask(std::move(call));
    EXPECT_EQ(awaitTask(store.loadEvents()), events);
}

TEST_F(AuditStoreTest, LinkInPlaceOfTheLogIsNeitherWrittenNorReadThrough)
{
    const QString outside = m_temporary.path() + QStringLiteral("/outside.jsonl");
    writeTestFile(outside, "keep\n");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(outside, path));
    JSONLAuditStore store(path);
    // An append writes into the existing file, so a link must make it fail; the target's bytes are
    // compared afterwards.
    EXPECT_THROW(awaitTask(store.append(event(1))), FileSystemError);
    EXPECT_THROW(awaitTask(store.loadEvents()), FileSystemError);
    EXPECT_EQ(readTestFile(outside), QByteArray("keep\n"));

    const QString linkedFolder = m_temporary.path() + QStringLiteral("/linked");
    QDir().mkpath(m_temporary.path() + QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QFile::link(m_temporary.path() + QStringLiteral("/elsewhere"), linkedFolder));
    JSONLAuditStore linkedStore(linkedFolder + QStringLiteral("/audit-events-v1.jsonl"));
    // The link can also be the folder that holds the log. Preparing must then fail before it
    // creates a file, so the folder behind the link stays empty.
    EXPECT_THROW(awaitTask(linkedStore.prepareStorage()), FileSystemError);
    EXPECT_TRUE(QDir(m_temporary.path() + QStringLiteral("/elsewhere")).isEmpty());
}

// Checks the paths alone and calls no method that reads or writes the log in the real data folder.
TEST(AuditStoreDefaultTest, LivesInTheDataFolder)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/泰萨伦/audit-events-v1.jsonl");
    EXPECT_EQ(JSONLAuditStore::defaultFileURL(), expected);
    EXPECT_EQ(JSONLAuditStore().fileURL(), expected);
}
