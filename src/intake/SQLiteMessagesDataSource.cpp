#include "SQLiteMessagesDataSource.h"

#include "intake/MessagesDataSourceError.h"
#include "platform/core/ConcurrentRun.h"
#include "platform/core/DateFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Case = MessagesDataSourceError::Case;

constexpr int busyTimeoutMilliseconds = 1500;
constexpr int smallestLimit = 1;
constexpr int largestLimit = 500;
constexpr qsizetype idsPerStatement = 400;

// The five columns every message query selects, in the order rowRecord reads them.
constexpr char selectedColumns[] = "SELECT\n"
                                   "    m.ROWID,\n"
                                   "    m.text,\n"
                                   "    m.attributedBody,\n"
                                   "    m.date,\n"
                                   "    h.id\n"
                                   "FROM message AS m\n"
                                   "JOIN handle AS h ON m.handle_id = h.ROWID\n"
                                   "WHERE\n";

// The court sends as "12368"; the handle may carry a "+86" prefix, blanks or hyphens. The spellings are
// matched once per handle, not once per message.
constexpr char courtSender[] = "m.handle_id IN (\n"
                               "        SELECT h.ROWID FROM handle AS h\n"
                               "        WHERE REPLACE(REPLACE(REPLACE(h.id, '+86', ''), ' ', ''), '-', '') = '12368'\n"
                               "    )";

// The row's date in seconds, whatever unit the database stored it in; the same thresholds as normalizedSeconds.
constexpr char normalizedDate[] = "CASE\n"
                                  "    WHEN ABS(m.date) >= 1000000000000000 THEN CAST(m.date AS REAL) / 1000000000.0\n"
                                  "    WHEN ABS(m.date) >= 10000000000000 THEN CAST(m.date AS REAL) / 1000000.0\n"
                                  "    WHEN ABS(m.date) >= 10000000000 THEN CAST(m.date AS REAL) / 1000.0\n"
                                  "    ELSE CAST(m.date AS REAL)\n"
                                  "END";

constexpr char newestFirst[] = "\nORDER BY m.date DESC, m.ROWID DESC";

struct ConnectionCloser {
    void operator()(sqlite3 *connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

QString sqliteOwnText(sqlite3 *connection)
{
    return QString::fromUtf8(sqlite3_errmsg(connection));
}

// SQLite's words are English: the user reads the cause in Chinese, with SQLite's text kept after it where
// it names what is missing or is the only clue.
QString sqliteMessage(sqlite3 *connection)
{
    const QString text = sqliteOwnText(connection);
    switch (sqlite3_errcode(connection) & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("所选文件不是 SQLite 数据库");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被其他程序占用，请稍后重试");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件");
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
        return QStringLiteral("没有访问数据库文件的权限");
    case SQLITE_IOERR:
        return QStringLiteral("读取数据库文件时出错");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_ERROR:
        if (text.contains(QLatin1String("no such"), Qt::CaseInsensitive))
            return QStringLiteral("数据库缺少所需的表或字段（%1）").arg(text);
        break;
    default:
        break;
    }
    return QStringLiteral("SQLite 报告错误（%1）").arg(text);
}

// Seconds, milliseconds, microseconds and nanoseconds are told apart by magnitude.
double normalizedSeconds(qint64 value)
{
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    if (magnitude >= 1000000000000000ULL)
        return double(value) / 1e9;
    if (magnitude >= 10000000000000ULL)
        return double(value) / 1e6;
    if (magnitude >= 10000000000ULL)
        return double(value) / 1e3;
    return double(value);
}

MessagesDataSourceError openFailure(const QString &path, int code, const std::optional<QString> &sqliteText)
{
    if (!QFileInfo::exists(path))
        return MessagesDataSourceError(Case::databaseMissing, path);
    const int primaryCode = code & 0xff;
    if (primaryCode == SQLITE_CANTOPEN || primaryCode == SQLITE_AUTH)
        return MessagesDataSourceError(Case::permissionDenied, path);
    return MessagesDataSourceError(Case::openFailed, sqliteText.value_or(QStringLiteral("SQLite 无法打开文件")));
}

// What SQLite would misreport: a folder or an unreadable file both look like "cannot open". A pipe,
// socket or device is refused before anything opens it: SQLite's open would wait on a pipe for a
// writer that never comes, and neither stopping the run nor quitting could end that wait.
void checkFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        throw MessagesDataSourceError(Case::databaseMissing, path);
    if (file.isDir())
        throw MessagesDataSourceError(Case::openFailed, QStringLiteral("所选路径是文件夹，不是数据库文件"));
    if (!file.isFile())
        throw MessagesDataSourceError(Case::openFailed, QStringLiteral("所选路径不是普通文件，不是数据库文件"));
    if (!file.isReadable())
        throw MessagesDataSourceError(Case::permissionDenied, path);
}

// Opens the database read-only; the connection closes when it goes.
Connection openReadOnly(const QString &path)
{
    checkFile(path);
    sqlite3 *handle = nullptr;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(handle);
    if (code != SQLITE_OK || !handle) {
        const std::optional<QString> sqliteText = handle ? std::optional(sqliteMessage(handle)) : std::nullopt;
        connection.reset();
        throw openFailure(path, code, sqliteText);
    }
    sqlite3_busy_timeout(handle, busyTimeoutMilliseconds);
    if (sqlite3_exec(handle, "PRAGMA query_only = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw MessagesDataSourceError(Case::openFailed, sqliteMessage(handle));
    return connection;
}

// Opens the database read-only, runs the work on the connection and closes it on every path.
template<typename Work>
std::invoke_result_t<Work, sqlite3 *> withReadOnlyDatabase(const QString &path, Work work)
{
    const Connection connection = openReadOnly(path);
    return work(connection.get());
}

Statement prepare(sqlite3 *connection, const QByteArray &sql, int &code)
{
    sqlite3_stmt *statement = nullptr;
    code = sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement, nullptr);
    return Statement(statement);
}

// A file held by a writer, damaged or not a database at all says nothing about its tables: it is one
// that could not be opened for reading, and SQLite's finding says why.
MessagesDataSourceError schemaFailure(sqlite3 *connection)
{
    switch (sqlite3_errcode(connection) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return MessagesDataSourceError(Case::openFailed, sqliteMessage(connection));
    default:
        return MessagesDataSourceError(Case::schemaUnsupported, sqliteMessage(connection));
    }
}

MessagesAccess verifySchema(sqlite3 *connection, const QString &path)
{
    static const QByteArray sql = "SELECT 1\n"
                                  "FROM sqlite_master\n"
                                  "WHERE type = 'table' AND name IN ('message', 'handle')\n"
                                  "GROUP BY type\n"
                                  "HAVING COUNT(*) = 2";
    int code = SQLITE_OK;
    const Statement statement = prepare(connection, sql, code);
    if (code != SQLITE_OK)
        throw schemaFailure(connection);
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_ROW)
        return MessagesAccess{.databasePath = path, .readable = true};
    if (step == SQLITE_DONE)
        throw MessagesDataSourceError(Case::schemaUnsupported, QStringLiteral("缺少 message 或 handle 表"));
    throw schemaFailure(connection);
}

// Rows come from a handful of sender spellings, often taking turns: each row shares the text of its
// spelling instead of holding a copy of its own.
struct SenderTexts {
    QHash<QByteArray, QString> known;

    QString text(const char *bytes, int byteCount)
    {
        // The lookup key borrows the row's bytes; only a new spelling is copied.
        const auto found = known.constFind(QByteArray::fromRawData(bytes, byteCount));
        if (found != known.cend())
            return *found;
        const QByteArray spelling(bytes, byteCount);
        return *known.insert(spelling, QString::fromUtf8(spelling));
    }
};

RawMessageRecord rowRecord(sqlite3_stmt *statement, SenderTexts &senders)
{
    RawMessageRecord record;
    record.messageID = sqlite3_column_int64(statement, 0);
    if (sqlite3_column_type(statement, 1) != SQLITE_NULL) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
        record.text = QString::fromUtf8(text, sqlite3_column_bytes(statement, 1));
    }
    if (sqlite3_column_type(statement, 2) != SQLITE_NULL) {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, 2));
        const int byteCount = sqlite3_column_bytes(statement, 2);
        if (byteCount > 0)
            record.attributedBody = QByteArray(bytes, byteCount);
    }
    const qint64 date = sqlite3_column_int64(statement, 3);
    record.databaseDate = date;
    record.receivedAt = DateFormats::dateFromReferenceSeconds(normalizedSeconds(date));
    if (sqlite3_column_type(statement, 4) == SQLITE_NULL) {
        record.sender = QStringLiteral("12368");
    } else {
        const auto *sender = reinterpret_cast<const char *>(sqlite3_column_text(statement, 4));
        record.sender = senders.text(sender, sqlite3_column_bytes(statement, 4));
    }
    return record;
}

// The rows a statement gave, and whether every date among them was stored as an integer.
struct ReadRows {
    QList<RawMessageRecord> records {};
    bool integerDates = true;
    bool finished = false; // the statement has no more rows
};

// Steps to the end, or until `rowLimit` rows are read; an error drops the rows read so far.
ReadRows readRows(sqlite3 *connection, sqlite3_stmt *statement, SenderTexts &senders,
                  qsizetype rowLimit = std::numeric_limits<qsizetype>::max())
{
    ReadRows rows;
    while (rows.records.size() < rowLimit) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) {
            rows.finished = true;
            return rows;
        }
        if (step != SQLITE_ROW)
            throw MessagesDataSourceError(Case::queryFailed, sqliteMessage(connection));
        // Asked before rowRecord reads the date: a conversion would change the answer.
        rows.integerDates = rows.integerDates && sqlite3_column_type(statement, 3) == SQLITE_INTEGER;
        rows.records.append(rowRecord(statement, senders));
    }
    return rows;
}

ReadRows readRows(sqlite3 *connection, sqlite3_stmt *statement)
{
    SenderTexts senders;
    return readRows(connection, statement, senders);
}

// Rows whose dates are all integers, in the order "ORDER BY m.date DESC, m.ROWID DESC" gives them. A
// table read in row order mostly finds them oldest first: then turning the list round is enough.
QList<RawMessageRecord> sortedNewestFirst(QList<RawMessageRecord> records)
{
    using Key = std::pair<qint64, qint64>;
    const auto key = [](const RawMessageRecord &record) {
        return Key(record.databaseDate.value_or(0), record.messageID);
    };
    const auto older = [&key](const RawMessageRecord &left, const RawMessageRecord &right) {
        return key(left) < key(right);
    };
    if (std::is_sorted(records.cbegin(), records.cend(), older)) {
        std::reverse(records.begin(), records.end());
        return records;
    }
    std::vector<std::pair<Key, qsizetype>> places;
    places.reserve(size_t(records.size()));
    for (qsizetype index = 0; index < records.size(); ++index)
        places.emplace_back(key(records[index]), index);
    std::sort(places.begin(), places.end(), std::greater<>());
    QList<RawMessageRecord> ordered;
    ordered.reserve(records.size());
    for (const auto &place : places)
        ordered.append(std::move(records[place.second]));
    return ordered;
}

Statement preparedCursorStatement(sqlite3 *connection, const QByteArray &sql)
{
    int code = SQLITE_OK;
    Statement statement = prepare(connection, sql, code);
    if (code != SQLITE_OK) {
        throw MessagesDataSourceError(
            sqliteOwnText(connection).contains(QLatin1String("no such"), Qt::CaseInsensitive) ? Case::schemaUnsupported
                                                                                          : Case::queryFailed,
            sqliteMessage(connection));
    }
    return statement;
}

// How many parameters the cursor's condition takes; a limit comes after them.
int cursorParameterCount(const std::optional<MessagesReadCursor> &after)
{
    if (!after)
        return 0;
    return after->databaseDate ? 2 : 3;
}

void bindCursor(sqlite3_stmt *statement, const std::optional<MessagesReadCursor> &after)
{
    if (after && after->databaseDate) {
        sqlite3_bind_int64(statement, 1, *after->databaseDate);
        sqlite3_bind_int64(statement, 2, after->messageID);
    } else if (after) {
        const double seconds = DateFormats::secondsSinceReferenceDate(after->receivedAt);
        sqlite3_bind_double(statement, 1, seconds);
        sqlite3_bind_double(statement, 2, seconds - 1.0);
        sqlite3_bind_int64(statement, 3, after->messageID);
    }
}

// The court rows after the cursor, in no particular order.
QByteArray courtRowsStatement(const std::optional<MessagesReadCursor> &after)
{
    QByteArray sql = QByteArray(selectedColumns) + "    " + courtSender + "\n    AND m.is_from_me = 0\n    ";
    if (after && after->databaseDate) {
        sql += "AND (\n    m.date > ?1\n    OR (m.date = ?1 AND m.ROWID > ?2)\n)";
    } else if (after) {
        // Dates rebuilt from saved tasks lost their raw value; compare in seconds, with one second of slack
        // for rows that come after the cursor's row.
        sql += QByteArray("AND (\n    ") + normalizedDate + " > ?1\n    OR (" + normalizedDate
               + " >= ?2 AND m.ROWID > ?3)\n)";
    }
    return sql;
}

QList<RawMessageRecord> queryCourtMessages(sqlite3 *connection, std::optional<int> limit,
                                           const std::optional<MessagesReadCursor> &after)
{
    // The file is read through SQLite's small page cache, not mapped: a mapping of a whole scan faulted in
    // every page of the file and counted it all as this process's memory, and measured no faster.
    if (!limit) {
        // Every row is wanted: SQLite's sorter would copy each one, body included, and spill them to
        // temporary files, so they are read as they lie and put in order here. Only integer dates sort
        // here as SQLite sorts them; rows with other dates are read again in SQLite's order.
        const Statement scan = preparedCursorStatement(connection, courtRowsStatement(after));
        bindCursor(scan.get(), after);
        ReadRows rows = readRows(connection, scan.get());
        if (rows.integerDates)
            return sortedNewestFirst(std::move(rows.records));
    }
    const Statement statement
        = preparedCursorStatement(connection, SQLiteMessagesDataSource::cursorStatement(after, limit));
    bindCursor(statement.get(), after);
    if (limit)
        sqlite3_bind_int(statement.get(), cursorParameterCount(after) + 1, *limit);
    return readRows(connection, statement.get()).records;
}

// One paged read: its connection and statement stay open from page to page, used by one thread at a time.
struct PagedRead {
    Connection connection {};
    Statement statement {};
    SenderTexts senders {};
    bool integerDates = true;
};

void openPagedRead(PagedRead &read, const QString &path, const std::optional<MessagesReadCursor> &after)
{
    read.connection = openReadOnly(path);
    read.statement = preparedCursorStatement(read.connection.get(), courtRowsStatement(after));
    bindCursor(read.statement.get(), after);
}

// The next page, and whether it was the last.
std::pair<MessagesPage, bool> nextPage(PagedRead &read, int pageSize)
{
    ReadRows rows = readRows(read.connection.get(), read.statement.get(), read.senders, pageSize);
    read.integerDates = read.integerDates && rows.integerDates;
    return {MessagesPage{.records = std::move(rows.records), .integerDates = read.integerDates}, rows.finished};
}

QByteArray byIDStatement(qsizetype idCount)
{
    QByteArray placeholders;
    for (qsizetype number = 1; number <= idCount; ++number) {
        if (number > 1)
            placeholders += ", ";
        placeholders += '?' + QByteArray::number(number);
    }
    return QByteArray(selectedColumns) + "    m.ROWID IN (" + placeholders + ")\n    AND " + courtSender
           + "\n    AND m.is_from_me = 0" + newestFirst;
}

QList<RawMessageRecord> queryMessagesByID(sqlite3 *connection, const QList<QList<qint64>> &chunks)
{
    QList<RawMessageRecord> records;
    for (const QList<qint64> &chunk : chunks) {
        int code = SQLITE_OK;
        const Statement statement = prepare(connection, byIDStatement(chunk.size()), code);
        if (code != SQLITE_OK)
            throw MessagesDataSourceError(Case::queryFailed, sqliteMessage(connection));
        for (qsizetype index = 0; index < chunk.size(); ++index)
            sqlite3_bind_int64(statement.get(), int(index + 1), chunk[index]);
        records += readRows(connection, statement.get()).records;
    }
    std::sort(records.begin(), records.end(), [](const RawMessageRecord &left, const RawMessageRecord &right) {
        if (left.receivedAt != right.receivedAt)
            return left.receivedAt > right.receivedAt;
        return left.messageID > right.messageID;
    });
    return records;
}

} // namespace

SQLiteMessagesDataSource::SQLiteMessagesDataSource(QUrl databaseURL, int pageSize)
    : m_databaseURL(std::move(databaseURL)), m_pageSize(std::max(pageSize, 1))
{
}

QCoro::Task<MessagesAccess> SQLiteMessagesDataSource::checkAccess()
{
    const QString path = m_databaseURL.toLocalFile();
    QCoro::Task<MessagesAccess> checking = runConcurrently([path] {
        return withReadOnlyDatabase(path, [&path](sqlite3 *connection) { return verifySchema(connection, path); });
    });
    co_return co_await checking;
}

QCoro::Task<QList<RawMessageRecord>> SQLiteMessagesDataSource::fetchMessages(std::optional<int> limit,
                                                                             std::optional<MessagesReadCursor> after)
{
    if (limit && (*limit < smallestLimit || *limit > largestLimit))
        throw MessagesDataSourceError(Case::invalidLimit);
    const QString path = m_databaseURL.toLocalFile();
    QCoro::Task<QList<RawMessageRecord>> reading = runConcurrently([path, limit, after] {
        return withReadOnlyDatabase(path, [&](sqlite3 *connection) {
            return queryCourtMessages(connection, limit, after);
        });
    });
    co_return co_await reading;
}

QCoro::Task<> SQLiteMessagesDataSource::fetchMessagePages(std::optional<MessagesReadCursor> after,
                                                         std::function<bool(const MessagesPage &)> takePage)
{
    // Nothing of this source is touched after the first wait: it may be gone by then.
    const QString path = m_databaseURL.toLocalFile();
    const int pageSize = m_pageSize;
    const auto read = std::make_shared<PagedRead>();
    std::exception_ptr failure;
    try {
        QCoro::Task<> opening = runConcurrently([read, path, after] { openPagedRead(*read, path, after); });
        co_await opening;
        bool finished = false;
        while (!finished) {
            QCoro::Task<std::pair<MessagesPage, bool>> reading =
                runConcurrently([read, pageSize] { return nextPage(*read, pageSize); });
            const std::pair<MessagesPage, bool> page = co_await reading;
            const bool wanted = takePage(page.first);
            finished = page.second || !wanted;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed off the caller's thread, whether the read ended or failed.
    QCoro::Task<> closing = runConcurrently([read] {
        read->statement.reset();
        read->connection.reset();
    });
    co_await closing;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QList<RawMessageRecord>> SQLiteMessagesDataSource::fetchMessages(QList<qint64> ids)
{
    const QList<QList<qint64>> chunks = messageIDChunks(ids);
    if (chunks.isEmpty())
        co_return {};
    const QString path = m_databaseURL.toLocalFile();
    QCoro::Task<QList<RawMessageRecord>> reading = runConcurrently([path, chunks] {
        return withReadOnlyDatabase(path, [&chunks](sqlite3 *connection) {
            return queryMessagesByID(connection, chunks);
        });
    });
    co_return co_await reading;
}

QByteArray SQLiteMessagesDataSource::cursorStatement(const std::optional<MessagesReadCursor> &after,
                                                     std::optional<int> limit)
{
    QByteArray sql = courtRowsStatement(after) + newestFirst;
    if (limit)
        sql += "\nLIMIT ?" + QByteArray::number(cursorParameterCount(after) + 1);
    return sql;
}

QList<QList<qint64>> SQLiteMessagesDataSource::messageIDChunks(const QList<qint64> &ids)
{
    QList<qint64> kept;
    std::copy_if(ids.cbegin(), ids.cend(), std::back_inserter(kept), [](qint64 id) { return id > 0; });
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    QList<QList<qint64>> chunks;
    for (qsizetype start = 0; start < kept.size(); start += idsPerStatement)
        chunks.append(kept.mid(start, idsPerStatement));
    return chunks;
}
