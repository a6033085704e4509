#include "MessagesDatabaseFixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

MessagesDatabaseFixture::MessagesDatabaseFixture(const QString &path, Journal journal, Tables tables)
{
    // EXPECT rather than ASSERT, whose bare return is not allowed in a constructor; the lines
    // below therefore run even after a failed open.
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_connection,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // The test's own rows need no flush to the disk: the reader sees every committed row without one, and
    // a flush per row would make the fixture outlast the test on a slow disk.
    execute("PRAGMA synchronous = OFF;");
    // By default SQLite copies the log into the database once it reaches 1000 pages; 0 turns that
    // off for this connection.
    if (journal == Journal::writeAhead)
        execute("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    execute("CREATE TABLE message (ROWID INTEGER PRIMARY KEY, text TEXT, attributedBody BLOB, "
            "date INTEGER, handle_id INTEGER, is_from_me INTEGER);");
    // Without this table addHandle() fails at its prepare.
    if (tables == Tables::messageAndHandle)
        execute("CREATE TABLE handle (ROWID INTEGER PRIMARY KEY, id TEXT);");
}

MessagesDatabaseFixture::~MessagesDatabaseFixture()
{
    // sqlite3_close() refuses to close while a statement is unfinalized, so the add methods must
    // finalize theirs.
    sqlite3_close(m_connection);
}

void MessagesDatabaseFixture::addHandle(qint64 rowID, const std::optional<QString> &id)
{
    sqlite3_stmt *statement = nullptr;
    // On failure this returns at once; nothing leaks, since a failed prepare leaves the statement
    // null.
    ASSERT_EQ(sqlite3_prepare_v2(m_connection, "INSERT INTO handle (ROWID, id) VALUES (?1, ?2)", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(statement, 1, rowID);
    const QByteArray utf8 = id.value_or(QString()).toUtf8();
    // An unbound parameter is NULL in SQLite, so a missing id is stored as NULL, while an empty
    // string is stored as empty text.
    if (id)
        sqlite3_bind_text(statement, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
}

void MessagesDatabaseFixture::addMessage(const MessageRow &row)
{
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_connection,
                                 "INSERT INTO message (ROWID, text, attributedBody, date, handle_id, is_from_me) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(statement, 1, row.rowID);
    const QByteArray text = row.text.value_or(QString()).toUtf8();
    if (row.text)
        sqlite3_bind_text(statement, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    // The same rule holds here: no value leaves NULL, an empty array a blob of zero bytes.
    if (row.attributedBody)
        sqlite3_bind_blob(statement, 3, row.attributedBody->constData(), int(row.attributedBody->size()),
                          SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 4, row.date);
    sqlite3_bind_int64(statement, 5, row.handleID);
    sqlite3_bind_int(statement, 6, row.isFromMe);
    // A duplicate ROWID fails here, because it is the primary key; the statement is still
    // finalized below.
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(m_connection);
    sqlite3_finalize(statement);
}

void MessagesDatabaseFixture::execute(const QByteArray &sql)
{
    char *error = nullptr;
    // sqlite3_exec() stops at the first failing statement, so the rest of the same string does not
    // run.
    EXPECT_EQ(sqlite3_exec(m_connection, sql.constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql.constData();
    sqlite3_free(error);
}
