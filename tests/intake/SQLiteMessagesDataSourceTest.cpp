/*
 * Runs the SQLite message source against database files built for each case and checks the records
 * or the error that comes back. Fixtures write the files, the source reads them through
 * coroutines, and small helpers block on each coroutine and turn a thrown source error into a
 * value the test can compare. Tables drive most tests: cursors and limits, mapping of a stored row
 * to a record, order of a full read against SQLite's own sort, paging, and one table of unreadable
 * files. Databases shared by a table are built on first use and only read afterwards, while the
 * error cases build a fresh one each time.
 */
#include "common/MessagesDatabaseFixture.h"

#include "common/TestSupport.h"
#include "common/WatchedFifo.h"
#include "intake/MessagesDataSourceError.h"
#include "intake/MessagesDatabaseLocation.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "platform/core/DateFormats.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <variant>
#include <vector>

using Case = MessagesDataSourceError::Case;

// Stands outside the unnamed namespace because GoogleTest looks PrintTo up in the namespace of the
// record's type. Absent values print as a marker, so a missing text can be told from an empty one
// in a failure, and the body prints as hex because its bytes are not text.
void PrintTo(const RawMessageRecord &record, std::ostream *stream)
{
    *stream << "{id " << record.messageID << ", " << record.receivedAt.toString(Qt::ISODateWithMs).toStdString()
            << ", sender " << record.sender.toStdString() << ", text "
            << (record.text ? record.text->toStdString() : "<absent>") << ", body "
            << (record.attributedBody ? record.attributedBody->toHex().toStdString() : "<absent>") << ", date "
            << (record.databaseDate ? std::to_string(*record.databaseDate) : "<absent>") << '}';
}

namespace {

// Counted from the reference date, not from 1970. The tests store this moment as seconds,
// milliseconds, microseconds and nanoseconds, which gives numbers from 7e8 up to 7e17.
constexpr qint64 baseSeconds = 700000000;
constexpr qint64 nanosecondsPerSecond = 1000000000;

// The product has to fit 64 bits, which holds for up to about 9.2e9 seconds; the base used here
// gives 7e17.
qint64 nanoseconds(qint64 seconds)
{
    return seconds * nanosecondsPerSecond;
}

QDateTime referencePlus(qint64 seconds)
{
    return DateFormats::referenceDate().addSecs(seconds);
}

// waitFor never hands back a coroutine's exception, so the error is caught inside one.
template<typename T>
QCoro::Task<std::variant<T, MessagesDataSourceError>> settled(QCoro::Task<T> task)
{
    try {
        // The task is a by-value parameter, so it lives in this coroutine's frame until the wait
        // is over. Exceptions of other types are not caught here.
        co_return co_await std::move(task);
    } catch (const MessagesDataSourceError &error) {
        co_return error;
    }
}

template<typename T>
std::variant<T, MessagesDataSourceError> outcome(QCoro::Task<T> task)
{
    // Blocks until the task has finished, so a test can treat an asynchronous read as a plain call
    // that yields either the result or the error.
    return QCoro::waitFor(settled(std::move(task)));
}

// A task without a result has no value to put in a variant, so this overload reports success as an
// empty optional.
QCoro::Task<std::optional<MessagesDataSourceError>> settled(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const MessagesDataSourceError &error) {
        co_return error;
    }
    co_return std::nullopt;
}

// The error a task without a result threw, if any.
std::optional<MessagesDataSourceError> failureOf(QCoro::Task<> task)
{
    return QCoro::waitFor(settled(std::move(task)));
}

QList<qint64> idsOf(const QList<RawMessageRecord> &records)
{
    QList<qint64> ids;
    for (const RawMessageRecord &record : records)
        ids.append(record.messageID);
    return ids;
}

QList<RawMessageRecord> recordsOrFail(std::variant<QList<RawMessageRecord>, MessagesDataSourceError> result)
{
    // The failure is recorded but does not end the test: the caller goes on with an empty list. A
    // caller that then takes the first record must assert the size beforehand.
    if (const auto *error = std::get_if<MessagesDataSourceError>(&result)) {
        ADD_FAILURE() << "unexpected error: " << error->what();
        return {};
    }
    return std::get<QList<RawMessageRecord>>(result);
}

SQLiteMessagesDataSource sourceAt(const QString &path)
{
    return SQLiteMessagesDataSource(QUrl::fromLocalFile(path));
}

// Court messages under every spelling of the sender, one sent message, one from a look-alike sender,
// and rows close to the cursors the table below uses.
const QString &cursorDatabasePath()
{
    // Declared before the path because the path's initialiser writes into this folder. Being
    // static, the folder stays until the program ends, so every table row can read the one
    // database built by the first call.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString databasePath = folder.filePath(QStringLiteral("cursor.db"));
        MessagesDatabaseFixture database(databasePath);
        database.addHandle(1, QStringLiteral("12368"));
        database.addHandle(2, QStringLiteral("+8612368"));
        database.addHandle(3, QStringLiteral("123-68"));
        database.addHandle(4, QStringLiteral("12 368"));
        database.addHandle(5, QStringLiteral("012368"));
        database.addHandle(6, QStringLiteral("+86 123-68"));
        // Rows 7 and 10 lie at base + 34.5 seconds, between two whole seconds, and tie with each
        // other. Row 9 is one nanosecond older than rows 3 and 4, close enough to tell a
        // comparison of raw dates from one of rounded times.
        const qint64 half = nanosecondsPerSecond / 2;
        database.addMessage({.rowID = 1, .handleID = 1, .date = nanoseconds(baseSeconds + 10)});
        database.addMessage({.rowID = 2, .handleID = 2, .date = nanoseconds(baseSeconds + 20)});
        database.addMessage({.rowID = 3, .handleID = 3, .date = nanoseconds(baseSeconds + 30)});
        database.addMessage({.rowID = 4, .handleID = 4, .date = nanoseconds(baseSeconds + 30)});
        database.addMessage({.rowID = 5, .handleID = 5, .date = nanoseconds(baseSeconds + 40)});
        database.addMessage({.rowID = 6, .handleID = 1, .date = nanoseconds(baseSeconds + 50), .isFromMe = 1});
        database.addMessage({.rowID = 7, .handleID = 1, .date = nanoseconds(baseSeconds + 35) - half});
        database.addMessage({.rowID = 8, .handleID = 6, .date = nanoseconds(baseSeconds + 60)});
        database.addMessage({.rowID = 9, .handleID = 1, .date = nanoseconds(baseSeconds + 30) - 1});
        database.addMessage({.rowID = 10, .handleID = 1, .date = nanoseconds(baseSeconds + 35) - half});
        return databasePath;
    }();
    return path;
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// An entry that leaves out the expected IDs demands an empty result.
struct CursorRow {
    const char *name;
    std::optional<int> limit {};
    std::optional<MessagesReadCursor> after {};
    QList<qint64> expectedIDs {};
};

// A cursor with a raw date compares raw values; its received date is set far off to show it is unused.
MessagesReadCursor rawCursor(qint64 date, qint64 messageID)
{
    return MessagesReadCursor{.databaseDate = date, .receivedAt = referencePlus(0), .messageID = messageID};
}

// Leaves the raw date unset, so the read has only the received date and the row ID to compare
// with.
MessagesReadCursor rebuiltCursor(qint64 seconds, qint64 messageID)
{
    return MessagesReadCursor{.receivedAt = referencePlus(seconds), .messageID = messageID};
}

// Newest first, and the larger ID first where dates tie: 8 at +60 s, 10 and 7 at +34.5 s, 4 and 3
// at +30 s, 9 one nanosecond earlier, then 2 and 1. Row 5 is missing because 012368 is another
// sender, row 6 because it was sent and not received.
const QList<qint64> allCourtMessages {8, 10, 7, 4, 3, 9, 2, 1};

// With the raw cursor at +30 s and ID 3, row 4 stays because it ties on the date and has the
// larger ID, while row 9 goes for being a nanosecond older, whatever its ID. With the rebuilt
// cursor at +35 s and ID 8, rows 7 and 10 both lie half a second before it: 10 stays and 7 goes,
// by ID alone. Row 8 stays because its date is clearly newer, although its ID equals the cursor's.
// The limits 1 and 500 are the two ends of the accepted range.
std::vector<CursorRow> cursorRows()
{
    return {
        {.name = "noCursorReadsEveryReceivedCourtMessage", .expectedIDs = allCourtMessages},
        {.name = "limitOneKeepsTheNewest", .limit = 1, .expectedIDs = {8}},
        {.name = "limitFiveHundredIsAccepted", .limit = 500, .expectedIDs = allCourtMessages},
        {.name = "rawCursorSkipsItsOwnRowAndOlderDates",
         .after = rawCursor(nanoseconds(baseSeconds + 30), 3),
         .expectedIDs = {8, 10, 7, 4}},
        {.name = "rawCursorWithLimit", .limit = 2, .after = rawCursor(nanoseconds(baseSeconds + 30), 3),
         .expectedIDs = {8, 10}},
        {.name = "rawCursorAtTheNewestRowReadsNothing", .after = rawCursor(nanoseconds(baseSeconds + 60), 8)},
        {.name = "rebuiltCursorKeepsLargerIDsWithinOneSecond", .after = rebuiltCursor(baseSeconds + 35, 8),
         .expectedIDs = {8, 10}},
        {.name = "rebuiltCursorWithLimit", .limit = 1, .after = rebuiltCursor(baseSeconds + 35, 8),
         .expectedIDs = {8}},
    };
}

void PrintTo(const CursorRow &row, std::ostream *stream)
{
    *stream << row.name;
}

class CursorQueryTest : public testing::TestWithParam<CursorRow> {};

TEST_P(CursorQueryTest, ReturnsTheQualifyingRowsNewestFirst)
{
    const CursorRow &row = GetParam();
    SQLiteMessagesDataSource source = sourceAt(cursorDatabasePath());
    const QList<RawMessageRecord> records = recordsOrFail(outcome(source.fetchMessages(row.limit, row.after)));
    EXPECT_EQ(idsOf(records), row.expectedIDs);
}

INSTANTIATE_TEST_SUITE_P(Rows, CursorQueryTest, testing::ValuesIn(cursorRows()),
                         [](const testing::TestParamInfo<CursorRow> &info) { return info.param.name; });

// Holds what is written to the database and the record it must come back as. The stored rows share
// one database, so each entry needs a row ID of its own.
struct MappingRow {
    const char *name;
    MessageRow stored;
    RawMessageRecord expected;
};

// The length is passed so that the zero byte is kept: built from the pointer alone, the array
// would stop in front of it.
const QByteArray archivedBody = QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x00\xff", 17);
const QString courtText = QStringLiteral("【某某市人民法院】您好，请查收（2024）京0105民初123号案件的文书。");

std::vector<MappingRow> mappingRows()
{
    const RawMessageRecord court{.messageID = 0,
                                 .receivedAt = referencePlus(baseSeconds),
                                 .sender = QStringLiteral("12368"),
                                 .text = courtText};
    // Copies the common record, sets the ID and the date exactly as stored, then lets the entry
    // change what differs. The raw date is expected back in its stored unit, since only the
    // received time is converted.
    auto expect = [&](qint64 id, qint64 date, auto change) {
        RawMessageRecord record = court;
        record.messageID = id;
        record.databaseDate = date;
        change(record);
        return record;
    };
    // For entries whose record differs from the common one in nothing but ID and raw date.
    auto same = [](RawMessageRecord &) {};
    // The first four entries store one moment as 7e8, 7e11, 7e14 and 7e17 and expect the same
    // received time, so the unit must be worked out from the size of the number. The negative
    // entry, -7e11, has to be taken as milliseconds too and lands 700000000 seconds before the
    // reference date. A body stored empty must come back absent, just like one that was not
    // stored.
    return {
        {"dateInSeconds", {.rowID = 1, .handleID = 1, .date = baseSeconds, .text = courtText},
         expect(1, baseSeconds, same)},
        {"dateInMilliseconds", {.rowID = 2, .handleID = 1, .date = baseSeconds * 1000, .text = courtText},
         expect(2, baseSeconds * 1000, same)},
        {"dateInMicroseconds", {.rowID = 3, .handleID = 1, .date = baseSeconds * 1000000, .text = courtText},
         expect(3, baseSeconds * 1000000, same)},
        {"dateInNanoseconds", {.rowID = 4, .handleID = 1, .date = nanoseconds(baseSeconds), .text = courtText},
         expect(4, nanoseconds(baseSeconds), same)},
        {"negativeMillisecondsBeforeTheReferenceDate",
         {.rowID = 5, .handleID = 1, .date = -baseSeconds * 1000, .text = courtText},
         expect(5, -baseSeconds * 1000, [](RawMessageRecord &r) { r.receivedAt = referencePlus(-baseSeconds); })},
        {"nullTextIsAbsent", {.rowID = 6, .handleID = 1, .date = baseSeconds},
         expect(6, baseSeconds, [](RawMessageRecord &r) { r.text.reset(); })},
        {"emptyBodyIsAbsent",
         {.rowID = 7, .handleID = 1, .date = baseSeconds, .text = courtText, .attributedBody = QByteArray("")},
         expect(7, baseSeconds, same)},
        {"bodyBytesKeepEmbeddedZeros",
         {.rowID = 8, .handleID = 1, .date = baseSeconds, .text = courtText, .attributedBody = archivedBody},
         expect(8, baseSeconds, [](RawMessageRecord &r) { r.attributedBody = archivedBody; })},
        {"senderKeepsItsStoredSpelling", {.rowID = 9, .handleID = 2, .date = baseSeconds, .text = courtText},
         expect(9, baseSeconds, [](RawMessageRecord &r) { r.sender = QStringLiteral("+86 123-68"); })},
    };
}

const QString &mappingDatabasePath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString databasePath = folder.filePath(QStringLiteral("mapping.db"));
        MessagesDatabaseFixture database(databasePath);
        database.addHandle(1, QStringLiteral("12368"));
        database.addHandle(2, QStringLiteral("+86 123-68"));
        // Writes the whole table into one file; the test later picks its own row by ID.
        for (const MappingRow &row : mappingRows())
            database.addMessage(row.stored);
        return databasePath;
    }();
    return path;
}

void PrintTo(const MappingRow &row, std::ostream *stream)
{
    *stream << row.name;
}

class RowMappingTest : public testing::TestWithParam<MappingRow> {};

TEST_P(RowMappingTest, BecomesTheExpectedRecord)
{
    const MappingRow &row = GetParam();
    SQLiteMessagesDataSource source = sourceAt(mappingDatabasePath());
    const QList<RawMessageRecord> byID = recordsOrFail(outcome(source.fetchMessages(QList<qint64>{row.stored.rowID})));
    // Has to end the test on a mismatch, because first() on an empty list is undefined.
    ASSERT_EQ(byID.size(), 1);
    EXPECT_EQ(byID.first(), row.expected);

    // Reads the same row through the other query as well, so the two ways of reading cannot map a
    // column differently. This read returns the other entries' rows too, hence the search for one
    // record.
    const QList<RawMessageRecord> all = recordsOrFail(outcome(source.fetchMessages(std::nullopt, std::nullopt)));
    EXPECT_TRUE(all.contains(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, RowMappingTest, testing::ValuesIn(mappingRows()),
                         [](const testing::TestParamInfo<MappingRow> &info) { return info.param.name; });

enum class Dates { inRowOrder, outOfRowOrder, otherTypes };

// A full read puts its rows in order itself; a limited one lets SQLite sort them. Both must give the
// same records in the same order: rows already oldest first, tied dates, dates against row order, every
// unit, and dates SQLite stores as a real number, text or NULL, which only SQLite's order knows.
const QString &orderingDatabasePath(Dates dates)
{
    // The first call builds all three databases, whichever one it asks for; later calls only
    // return a path.
    static QTemporaryDir folder;
    auto build = [](const QString &databasePath, Dates kind) {
        MessagesDatabaseFixture database(databasePath);
        database.addHandle(1, QStringLiteral("12368"));
        database.addHandle(2, QStringLiteral("+86 123-68"));
        database.addHandle(3, QStringLiteral("10086"));
        // Mixes units on purpose. The entry base + 7 is in plain seconds, so it is a later time
        // than nanoseconds(base) but a far smaller number: sorting by time and sorting by raw
        // value give different orders. Three entries are equal, which leaves their order to the
        // row ID.
        const qint64 mixed[] = {nanoseconds(baseSeconds + 5), nanoseconds(baseSeconds + 5), baseSeconds * 1000,
                                nanoseconds(baseSeconds - 5), baseSeconds + 7, nanoseconds(baseSeconds + 5),
                                -baseSeconds, nanoseconds(baseSeconds + 9), baseSeconds, nanoseconds(baseSeconds)};
        for (qint64 row = 1; row <= qint64(std::size(mixed)); ++row) {
            const bool inOrder = kind == Dates::inRowOrder;
            // Out of order, the ID is row * 3 % 11, which runs 3, 6, 9, 1, 4, 7, 10, 2, 5, 8: each
            // ID from 1 to 10 once, as 11 is prime. In order, row / 2 is an integer division, so
            // rows 2 and 3 share a second, as do 4 and 5, and dates tie without ever falling. A
            // change to the number of dates has to keep the IDs unique.
            database.addMessage({.rowID = inOrder ? row : row * 3 % 11,
                                 .handleID = row % 4 == 0 ? 2 : 1,
                                 .date = inOrder ? nanoseconds(baseSeconds + row / 2) : mixed[row - 1],
                                 .text = courtText,
                                 .attributedBody = archivedBody});
        }
        // Another sender's message and a sent one, dated among the others. A filter that let one
        // of them through in only one of the two queries would make the compared lists differ.
        database.addMessage({.rowID = 20, .handleID = 3, .date = nanoseconds(baseSeconds + 8)});
        database.addMessage({.rowID = 21, .handleID = 1, .date = nanoseconds(baseSeconds + 8), .isFromMe = 1});
        // Written as plain SQL because these dates are not integers. SQLite ranks NULL below
        // numbers and numbers below text, so newest first puts row 14 at the front and row 15 at
        // the end.
        if (kind == Dates::otherTypes) {
            // Row 12's real date reads back as row 13's integer one, yet SQLite puts it first.
            database.execute("INSERT INTO message (ROWID, text, date, handle_id, is_from_me) VALUES "
                             "(12, 'real', 700000000.5, 1, 0), (13, 'integer', 700000000, 1, 0), "
                             "(14, 'text', 'soon', 2, 0), (15, 'none', NULL, 1, 0)");
        }
        return databasePath;
    };
    static const QString inRowOrder = build(folder.filePath(QStringLiteral("in-row-order.db")), Dates::inRowOrder);
    static const QString outOfRowOrder
        = build(folder.filePath(QStringLiteral("out-of-row-order.db")), Dates::outOfRowOrder);
    static const QString otherTypes = build(folder.filePath(QStringLiteral("other-types.db")), Dates::otherTypes);
    switch (dates) {
    case Dates::inRowOrder:
        return inRowOrder;
    case Dates::outOfRowOrder:
        return outOfRowOrder;
    case Dates::otherTypes:
        break;
    }
    return otherTypes;
}

struct OrderingRow {
    const char *name;
    Dates dates;
    std::optional<MessagesReadCursor> after {};
};

// Pairs each of the three databases with no cursor, a raw one and a rebuilt one. Both cursors name
// the same moment and ID 3, but only the raw one carries a database date.
std::vector<OrderingRow> orderingRows()
{
    const auto raw = rawCursor(nanoseconds(baseSeconds), 3);
    const auto rebuilt = rebuiltCursor(baseSeconds, 3);
    return {
        {"inRowOrderNoCursor", Dates::inRowOrder},
        {"inRowOrderRawCursor", Dates::inRowOrder, raw},
        {"inRowOrderRebuiltCursor", Dates::inRowOrder, rebuilt},
        {"outOfRowOrderNoCursor", Dates::outOfRowOrder},
        {"outOfRowOrderRawCursor", Dates::outOfRowOrder, raw},
        {"outOfRowOrderRebuiltCursor", Dates::outOfRowOrder, rebuilt},
        {"otherTypesNoCursor", Dates::otherTypes},
        {"otherTypesRawCursor", Dates::otherTypes, raw},
        {"otherTypesRebuiltCursor", Dates::otherTypes, rebuilt},
    };
}

void PrintTo(const OrderingRow &row, std::ostream *stream)
{
    *stream << row.name;
}

class ReadOrderTest : public testing::TestWithParam<OrderingRow> {};

TEST_P(ReadOrderTest, FullReadMatchesSQLiteOrder)
{
    const OrderingRow &row = GetParam();
    SQLiteMessagesDataSource source = sourceAt(orderingDatabasePath(row.dates));
    // A limit of 500 is the largest accepted one and far above the 16 rows the biggest of these
    // databases holds, so the limited read leaves nothing out and its order can serve as the
    // reference.
    const QList<RawMessageRecord> sortedBySQLite = recordsOrFail(outcome(source.fetchMessages(500, row.after)));
    // Keeps the comparison from passing on two empty or nearly empty lists.
    ASSERT_GE(sortedBySQLite.size(), 4);
    EXPECT_EQ(recordsOrFail(outcome(source.fetchMessages(std::nullopt, row.after))), sortedBySQLite);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadOrderTest, testing::ValuesIn(orderingRows()),
                         [](const testing::TestParamInfo<OrderingRow> &info) { return info.param.name; });

// Lets two reads be compared by content alone, for pages that need not arrive in the order of the
// full read.
QList<RawMessageRecord> byRowID(QList<RawMessageRecord> records)
{
    std::sort(records.begin(), records.end(), [](const RawMessageRecord &first, const RawMessageRecord &second) {
        return first.messageID < second.messageID;
    });
    return records;
}

// A read by pages hands over the rows of the full read, each once, in pages of the given size but the last.
class PagedReadTest : public testing::TestWithParam<std::tuple<OrderingRow, int>> {};

TEST_P(PagedReadTest, HandsOverEveryRowOfTheFullReadOnceInPages)
{
    const auto &[row, pageSize] = GetParam();
    SQLiteMessagesDataSource whole = sourceAt(orderingDatabasePath(row.dates));
    const QList<RawMessageRecord> everyRow = recordsOrFail(outcome(whole.fetchMessages(std::nullopt, row.after)));
    // The second argument sets the rows per page, small here so that a handful of rows fills
    // several pages.
    SQLiteMessagesDataSource paged(QUrl::fromLocalFile(orderingDatabasePath(row.dates)), pageSize);

    QList<MessagesPage> pages;
    // Returning true asks for the next page. The pages are copied out and judged after the read,
    // when the last one is known.
    EXPECT_FALSE(failureOf(paged.fetchMessagePages(row.after, [&pages](const MessagesPage &page) {
        pages.append(page);
        return true;
    })));
    ASSERT_FALSE(pages.isEmpty());
    QList<RawMessageRecord> handedOver;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        // The last page holds the remainder, which may be nothing. Ten rows in pages of 4 arrive
        // as 4, 4 and 2; in pages of 1 they arrive as ten single rows followed by an empty page.
        // That closing page is expected even when the rows divide evenly.
        EXPECT_EQ(pages[index].records.size(), index + 1 < pages.size() ? pageSize : everyRow.size() % pageSize)
            << "page " << index;
        handedOver += pages[index].records;
    }
    // Sorting keeps duplicates, so a row handed over twice makes the lists differ just as a lost
    // one does.
    EXPECT_EQ(byRowID(handedOver), byRowID(everyRow));
    // Looked at on the last page only, once the rows have been read: the flag must be false
    // exactly for the database that holds real, text and NULL dates.
    EXPECT_EQ(pages.last().integerDates, row.dates != Dates::otherTypes);
}

// Runs each of the nine database and cursor pairs with three page sizes, 27 tests in all.
INSTANTIATE_TEST_SUITE_P(Rows, PagedReadTest, testing::Combine(testing::ValuesIn(orderingRows()), testing::Values(1, 3, 4)),
                         [](const testing::TestParamInfo<std::tuple<OrderingRow, int>> &info) {
                             // Joins both parameters into a unique name, such as
                             // inRowOrderNoCursorInPagesOf3.
                             return std::string(std::get<0>(info.param).name) + "InPagesOf"
                                    + std::to_string(std::get<1>(info.param));
                         });

TEST(PagedReadTest, StopsAfterThePageItsReaderDeclines)
{
    // The database has ten matching rows, so four more full pages would follow if the reader's
    // false were ignored. Stopping this way must not count as an error.
    SQLiteMessagesDataSource paged(QUrl::fromLocalFile(orderingDatabasePath(Dates::inRowOrder)), 2);
    int pageCount = 0;
    EXPECT_FALSE(failureOf(paged.fetchMessagePages(std::nullopt, [&pageCount](const MessagesPage &page) {
        EXPECT_EQ(page.records.size(), 2);
        ++pageCount;
        return false;
    })));
    EXPECT_EQ(pageCount, 1);
}

TEST(MessagesByIDTest, KeepsPositiveUniqueIDsAscendingInStatementsOfAtMost400)
{
    // 0 and -3 are dropped, the second 5 is merged with the first, and the rest is sorted to 5, 7.
    EXPECT_EQ(SQLiteMessagesDataSource::messageIDChunks({7, 5, 0, -3, 5}), (QList<QList<qint64>>{{5, 7}}));
    EXPECT_TRUE(SQLiteMessagesDataSource::messageIDChunks({0, -3}).isEmpty());

    // Filled from 1000 down to 1, so the ascending chunks checked below show that the IDs were
    // sorted before they were split into 400, 400 and 200.
    QList<qint64> thousand;
    for (qint64 id = 1000; id >= 1; --id)
        thousand.append(id);
    const QList<QList<qint64>> chunks = SQLiteMessagesDataSource::messageIDChunks(thousand);
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].size(), 400);
    EXPECT_EQ(chunks[1].size(), 400);
    EXPECT_EQ(chunks[2].size(), 200);
    EXPECT_EQ(chunks[0].first(), 1);
    EXPECT_EQ(chunks[1].first(), 401);
    EXPECT_EQ(chunks[2].last(), 1000);
}

TEST(MessagesByIDTest, NoPositiveIDNeverOpensTheDatabase)
{
    QTemporaryDir folder;
    // There is no file at this path. Opening it would end in an error for the missing database, so
    // an empty list without an error shows that the source returned before touching the file.
    SQLiteMessagesDataSource source = sourceAt(folder.filePath(QStringLiteral("absent.db")));
    EXPECT_TRUE(recordsOrFail(outcome(source.fetchMessages(QList<qint64>{0, -3}))).isEmpty());
    EXPECT_TRUE(recordsOrFail(outcome(source.fetchMessages(QList<qint64>{}))).isEmpty());
}

TEST(MessagesByIDTest, MergesEveryStatementIntoOneListNewestFirst)
{
    // Dates rise with the row ID, so the first statement holds the oldest rows; row 3 ties with row 1.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("thousand.db"));
    MessagesDatabaseFixture database(path);
    database.addHandle(1, QStringLiteral("12368"));
    database.addHandle(2, QStringLiteral("10086"));
    // One transaction around the thousand inserts; otherwise SQLite would commit each of them
    // separately, which is much slower.
    database.execute("BEGIN");
    for (qint64 id = 1; id <= 1000; ++id) {
        // Three rows stand out: 3 gets the same date as 1, 500 is a sent message and 600 comes
        // from another number. The last two must be filtered out even though their IDs are asked
        // for.
        database.addMessage({.rowID = id,
                             .handleID = id == 600 ? 2 : 1,
                             .date = nanoseconds(baseSeconds + (id == 3 ? 1 : id)),
                             .isFromMe = id == 500 ? 1 : 0});
    }
    database.execute("COMMIT");

    // 1001 names no stored row and 0 is not a valid ID; neither may cause an error or a record.
    QList<qint64> requested{1001, 0};
    // 389 shares no factor with 1000, so the formula yields each ID from 1 to 1000 once in
    // scrambled order, starting with 390 and 779. The 7 appended afterwards is therefore a
    // duplicate.
    for (qint64 id = 1; id <= 1000; ++id)
        requested.append((id * 389) % 1000 + 1);
    requested.append(7);

    SQLiteMessagesDataSource source = sourceAt(path);
    const QList<qint64> ids = idsOf(recordsOrFail(outcome(source.fetchMessages(requested))));
    QList<qint64> expected;
    // Simply joining the statements' results would put rows 1 to 400, the oldest, in front. The
    // right list runs from 1000 down to 4 without 500 and 600. Row 2 follows, at base + 2, then
    // rows 3 and 1, which tie at base + 1 and go by the larger ID.
    for (qint64 id = 1000; id >= 4; --id) {
        if (id != 500 && id != 600)
            expected.append(id);
    }
    expected += QList<qint64>{2, 3, 1};
    EXPECT_EQ(ids, expected);

    EXPECT_EQ(idsOf(recordsOrFail(outcome(source.fetchMessages(QList<qint64>{5, 5, 7})))), (QList<qint64>{7, 5}));
}

TEST(MessagesAccessTest, ReadsAWriteAheadLogDatabaseWhileItsWriterHoldsItOpen)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chat.db"));
    // Has to stay open through the whole test: SQLite normally folds the log into the database and
    // deletes it when the last connection closes, and the case under test would be gone.
    MessagesDatabaseFixture database(path, MessagesDatabaseFixture::Journal::writeAhead);
    database.addHandle(1, QStringLiteral("12368"));
    database.addMessage({.rowID = 1, .handleID = 1, .date = nanoseconds(baseSeconds), .text = courtText});
    database.addMessage({.rowID = 2, .handleID = 1, .date = nanoseconds(baseSeconds + 1), .text = courtText});
    // Confirms that the log file is there before the read; without it the test would only cover an
    // ordinary database.
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));

    SQLiteMessagesDataSource source = sourceAt(path);
    const auto access = outcome(source.checkAccess());
    ASSERT_TRUE(std::holds_alternative<MessagesAccess>(access));
    EXPECT_EQ(std::get<MessagesAccess>(access), (MessagesAccess{.databasePath = path, .readable = true}));
    EXPECT_EQ(idsOf(recordsOrFail(outcome(source.fetchMessages(std::nullopt, std::nullopt)))),
              (QList<qint64>{2, 1}));
}

TEST(MessagesAccessTest, WaitsOffTheCallersThreadForALockedDatabaseThenFails)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chat.db"));
    MessagesDatabaseFixture database(path);
    database.addHandle(1, QStringLiteral("12368"));
    // An exclusive transaction on a rollback journal keeps other connections from reading. It is
    // held until after the result is in, so the read cannot succeed late.
    database.execute("BEGIN EXCLUSIVE");

    SQLiteMessagesDataSource source = sourceAt(path);
    QElapsedTimer elapsed;
    // Started before the read, so that the whole wait for the lock is measured.
    elapsed.start();
    QCoro::Task<QList<RawMessageRecord>> reading = source.fetchMessages(std::nullopt, std::nullopt);
    EXPECT_FALSE(reading.isReady()); // the caller got its task back while the reader waits for the lock
    const auto result = outcome(std::move(reading));
    const auto *error = std::get_if<MessagesDataSourceError>(&result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, MessagesDataSourceError(Case::queryFailed, QStringLiteral("数据库正被其他程序占用，请稍后重试")));
    // Only a lower bound, so a slow machine cannot make the check fail.
    EXPECT_GE(elapsed.elapsed(), 1400); // the busy timeout, not an immediate refusal
    database.execute("COMMIT");
}

// The states a database path can be in when a read starts. prepare() creates each of them, and a
// new value needs a case there.
enum class Setup {
    missingFile,
    missingInMessagesFolder,
    emptyFile,
    noHandleTable,
    noSentColumn,
    notADatabase,
    damaged,
    heldByWriter,
    directory,
    pipe,
    pipeAtTheDefaultPlace,
    linkToDevice,
};
enum class Operation { checkAccess, fetchAll, fetchPages, fetchLimitZero, fetchLimit501, fetchByID };

// One expected failure. The full message must be the prefix followed directly by the detail, so
// both are checked exactly.
struct ErrorRow {
    const char *name;
    Setup setup;
    Operation operation;
    Case expectedCase;
    const char *expectedDetail; // nullptr: the database path
    const char *messagePrefix;
};

// Each of these three prefixes goes with one error case: schemaUnsupported, queryFailed and
// openFailed, in this order.
const char schemaText[] = "当前 Messages 数据库结构暂不支持：";
const char queryText[] = "12368 短信查询失败：";
const char openText[] = "Messages 数据库打开失败：";
const char busyDetail[] = "数据库正被其他程序占用，请稍后重试";
const char damagedDetail[] = "数据库文件已损坏";
const char missingTables[] = "缺少 message 或 handle 表";
const char directoryDetail[] = "所选路径是文件夹，不是数据库文件";
const char notRegularDetail[] = "所选路径不是普通文件，不是数据库文件";

// The same file can end in different cases depending on the operation: a file that is not a
// database is openFailed for the access check but queryFailed for a read, and a missing handle
// table is schemaUnsupported for the cursor and paged reads but queryFailed for the read by ID.
// The two limit entries use a missing file on purpose: getting invalidLimit and not
// databaseMissing shows that the limit is checked before the file is looked for.
const ErrorRow errorRows[] = {
    {"missingFileOutsideMessagesFolder", Setup::missingFile, Operation::checkAccess, Case::databaseMissing,
     nullptr, "未找到 Messages 数据库："},
    {"missingFileOnFetch", Setup::missingFile, Operation::fetchAll, Case::databaseMissing, nullptr,
     "未找到 Messages 数据库："},
    {"missingFileInMessagesFolderIsMissing", Setup::missingInMessagesFolder, Operation::checkAccess,
     Case::databaseMissing, nullptr, "未找到 Messages 数据库："},
    {"emptyFileLacksTheTables", Setup::emptyFile, Operation::checkAccess, Case::schemaUnsupported, missingTables,
     schemaText},
    {"noHandleTableCheckAccess", Setup::noHandleTable, Operation::checkAccess, Case::schemaUnsupported,
     missingTables, schemaText},
    {"noHandleTableCursorQuery", Setup::noHandleTable, Operation::fetchAll, Case::schemaUnsupported,
     "数据库缺少所需的表或字段（no such table: handle）", schemaText},
    {"noHandleTableByIDQuery", Setup::noHandleTable, Operation::fetchByID, Case::queryFailed,
     "数据库缺少所需的表或字段（no such table: handle）", queryText},
    {"missingFileOnPagedRead", Setup::missingFile, Operation::fetchPages, Case::databaseMissing, nullptr,
     "未找到 Messages 数据库："},
    {"noHandleTablePagedRead", Setup::noHandleTable, Operation::fetchPages, Case::schemaUnsupported,
     "数据库缺少所需的表或字段（no such table: handle）", schemaText},
    {"notADatabasePagedRead", Setup::notADatabase, Operation::fetchPages, Case::queryFailed,
     "所选文件不是 SQLite 数据库", queryText},
    {"missingColumnCursorQuery", Setup::noSentColumn, Operation::fetchAll, Case::schemaUnsupported,
     "数据库缺少所需的表或字段（no such column: m.is_from_me）", schemaText},
    {"notADatabaseCheckAccess", Setup::notADatabase, Operation::checkAccess, Case::openFailed,
     "所选文件不是 SQLite 数据库", openText},
    {"damagedCheckAccess", Setup::damaged, Operation::checkAccess, Case::openFailed, damagedDetail, openText},
    {"damagedCursorQuery", Setup::damaged, Operation::fetchAll, Case::queryFailed, damagedDetail, queryText},
    {"heldByWriterCheckAccess", Setup::heldByWriter, Operation::checkAccess, Case::openFailed, busyDetail, openText},
    {"notADatabaseCursorQuery", Setup::notADatabase, Operation::fetchAll, Case::queryFailed,
     "所选文件不是 SQLite 数据库", queryText},
    {"directoryAtThePath", Setup::directory, Operation::checkAccess, Case::openFailed, directoryDetail,
     "Messages 数据库打开失败："},
    // Refused before anything opens them: opening a pipe to read would wait for a writer.
    {"pipeCheckAccess", Setup::pipe, Operation::checkAccess, Case::openFailed, notRegularDetail, openText},
    {"pipeCursorQuery", Setup::pipe, Operation::fetchAll, Case::openFailed, notRegularDetail, openText},
    {"pipePagedRead", Setup::pipe, Operation::fetchPages, Case::openFailed, notRegularDetail, openText},
    {"pipeByIDQuery", Setup::pipe, Operation::fetchByID, Case::openFailed, notRegularDetail, openText},
    {"pipeAsChatDbAtTheDefaultPlace", Setup::pipeAtTheDefaultPlace, Operation::checkAccess, Case::openFailed,
     notRegularDetail, openText},
    {"linkToADevice", Setup::linkToDevice, Operation::checkAccess, Case::openFailed, notRegularDetail, openText},
    {"limitZeroOpensNothing", Setup::missingFile, Operation::fetchLimitZero, Case::invalidLimit, "",
     "读取数量必须在 1 到 500 之间"},
    {"limit501OpensNothing", Setup::missingFile, Operation::fetchLimit501, Case::invalidLimit, "",
     "读取数量必须在 1 到 500 之间"},
};

// The database a row reads, and the other program's connection that holds it while the row runs.
struct PreparedDatabase {
    QString path;
    std::unique_ptr<MessagesDatabaseFixture> writer {};
    std::unique_ptr<WatchedFifo> pipe {};
};

PreparedDatabase prepare(Setup setup, const QString &folder)
{
    QString path = folder + QStringLiteral("/chat.db");
    std::unique_ptr<MessagesDatabaseFixture> writer;
    std::unique_ptr<WatchedFifo> pipe;
    switch (setup) {
    case Setup::missingFile:
        break;
    case Setup::missingInMessagesFolder:
        path = folder + QStringLiteral("/Library/Messages/chat.db");
        // Creates the folder but no file, so the lookup fails on the database alone and not on its
        // parent folder.
        QDir().mkpath(folder + QStringLiteral("/Library/Messages"));
        break;
    case Setup::noHandleTable: {
        // Leaving the braces destroys the fixture, so nothing holds the file open when the source
        // reads it.
        const MessagesDatabaseFixture database(path, MessagesDatabaseFixture::Journal::rollback,
                                               MessagesDatabaseFixture::Tables::messageOnly);
        break;
    }
    case Setup::noSentColumn: {
        MessagesDatabaseFixture database(path);
        database.execute("ALTER TABLE message DROP COLUMN is_from_me");
        break;
    }
    case Setup::emptyFile:
        writeTestFile(path, QByteArray());
        break;
    case Setup::notADatabase:
        writeTestFile(path, QByteArray("plain text, no database header, long enough to fill a page header?"));
        break;
    case Setup::damaged: {
        {
            // The inner block closes the database before its bytes are read and written back; a
            // connection still open could hold pages of its own or write over the change.
            MessagesDatabaseFixture database(path);
            database.addHandle(1, QStringLiteral("12368"));
        }
        // The first page's tree header right after the file header: a page type no tree page has.
        QByteArray bytes = readTestFile(path);
        // SQLite's file header takes up bytes 0 to 99, so index 100 is the first byte after it.
        // The header itself stays intact, which makes the file count as a damaged database and not
        // as some other kind of file.
        bytes[100] = '\0';
        writeTestFile(path, bytes);
        break;
    }
    case Setup::heldByWriter:
        // Kept on the heap and handed to the caller. As a local object it would be destroyed at
        // the end of this function, and the lock with it.
        writer = std::make_unique<MessagesDatabaseFixture>(path);
        writer->addHandle(1, QStringLiteral("12368"));
        // Comes after the insert, so that the tables and the handle are already committed when the
        // lock is taken.
        writer->execute("BEGIN EXCLUSIVE");
        break;
    case Setup::directory:
        QDir().mkpath(path);
        break;
    case Setup::pipe:
        pipe = std::make_unique<WatchedFifo>(path);
        break;
    case Setup::pipeAtTheDefaultPlace:
        path = MessagesDatabaseLocation::defaultPath();
        QDir().mkpath(QFileInfo(path).path());
        pipe = std::make_unique<WatchedFifo>(path);
        break;
    case Setup::linkToDevice:
        // The link's target comes first and the link's own path second. EXPECT is used because the
        // ASSERT macros return without a value and so do not compile in a function that returns
        // one.
        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/null"), path));
        break;
    }
    return {.path = path, .writer = std::move(writer), .pipe = std::move(pipe)};
}

// Every file of the folder with its bytes: a read leaves the user's database and its folder as they were.
QMap<QString, QByteArray> folderBytes(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    // Hidden and System are needed to list dot files as well as pipes and links to devices. Since
    // entries are keyed by name, a journal or log file left behind by a read shows up as a
    // difference. Subfolders are listed but not entered.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Only regular files are read. Pipes and device links get the same marker as folders, which
    // matters for a pipe: opening it here would wait for a writer and would also upset the check
    // that nobody opened it.
    for (const QFileInfo &entry : entries)
        contents.insert(entry.fileName(), entry.isFile() ? readTestFile(entry.filePath()) : QByteArray("<folder>"));
    return contents;
}

// Runs one operation to its end and keeps just the error; an empty result means the operation
// succeeded.
std::optional<MessagesDataSourceError> errorOf(Operation operation, SQLiteMessagesDataSource &source)
{
    auto errorIn = [](auto result) -> std::optional<MessagesDataSourceError> {
        if (const auto *error = std::get_if<MessagesDataSourceError>(&result))
            return *error;
        return std::nullopt;
    };
    switch (operation) {
    case Operation::checkAccess:
        return errorIn(outcome(source.checkAccess()));
    case Operation::fetchAll:
        return errorIn(outcome(source.fetchMessages(std::nullopt, std::nullopt)));
    case Operation::fetchPages:
        // The paged read has no result to inspect, so its error comes from failureOf. The reader
        // itself fails the test if a page arrives, because an error reported only after handing
        // over rows would otherwise go unnoticed.
        return failureOf(source.fetchMessagePages(std::nullopt, [](const MessagesPage &) {
            ADD_FAILURE() << "a page from a database that cannot be read";
            return true;
        }));
    case Operation::fetchLimitZero:
        return errorIn(outcome(source.fetchMessages(0, std::nullopt)));
    case Operation::fetchLimit501:
        return errorIn(outcome(source.fetchMessages(501, std::nullopt)));
    case Operation::fetchByID:
        return errorIn(outcome(source.fetchMessages(QList<qint64>{1, 2})));
    }
    return std::nullopt;
}

void PrintTo(const ErrorRow &row, std::ostream *stream)
{
    *stream << row.name;
}

class DataSourceErrorTest : public testing::TestWithParam<ErrorRow> {};

TEST_P(DataSourceErrorTest, ThrowsTheExpectedCase)
{
    const ErrorRow &row = GetParam();
    QTemporaryDir folder;
    // Kept in a named variable to the end of the test, so that the writer's lock or the pipe is
    // still there during the read.
    const PreparedDatabase database = prepare(row.setup, folder.path());
    // Taken after the setup and before the source exists, so any difference found later comes from
    // the source.
    const QMap<QString, QByteArray> before = folderBytes(folder.path());
    SQLiteMessagesDataSource source = sourceAt(database.path);

    const std::optional<MessagesDataSourceError> error = errorOf(row.operation, source);
    ASSERT_TRUE(error.has_value());
    // For a missing file the detail is the path, which differs from run to run and so cannot be
    // written in the table.
    const QString detail = row.expectedDetail ? QString::fromUtf8(row.expectedDetail) : database.path;
    // Compared as integers so that a failure prints two plain numbers.
    EXPECT_EQ(static_cast<int>(error->errorCase()), static_cast<int>(row.expectedCase));
    EXPECT_EQ(error->detail(), detail);
    EXPECT_EQ(error->message(), QString::fromUtf8(row.messagePrefix) + detail);
    EXPECT_EQ(folderBytes(folder.path()), before);
    if (database.pipe) {
        EXPECT_FALSE(database.pipe->releasedAReader()) << "the pipe was opened";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DataSourceErrorTest, testing::ValuesIn(errorRows),
                         [](const testing::TestParamInfo<ErrorRow> &info) { return info.param.name; });

TEST(MessagesAccessTest, UnreadableFileAsksForAccess)
{
    // The test depends on the file's mode denying access, which does not bind root; run as root it
    // would fail for no fault of the source.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its mode";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chat.db"));
    { MessagesDatabaseFixture database(path); }
    // Clears every permission bit, the owner's too. Done only after the fixture above has closed,
    // since the fixture has to be able to write the file.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    SQLiteMessagesDataSource source = sourceAt(path);
    const auto result = outcome(source.checkAccess());
    const auto *error = std::get_if<MessagesDataSourceError>(&result);
    ASSERT_NE(error, nullptr);
    // A file that exists but may not be read must be told apart from a missing one and from a
    // failed open, with its path as the detail.
    EXPECT_EQ(*error, MessagesDataSourceError(Case::permissionDenied, path));
}

} // namespace
