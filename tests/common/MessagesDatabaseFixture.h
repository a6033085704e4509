#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3;

// One row of the message table as a test writes it.
struct MessageRow {
    qint64 rowID = 0;
    qint64 handleID = 0;
    qint64 date = 0;
    std::optional<QString> text {};
    std::optional<QByteArray> attributedBody {};
    int isFromMe = 0;
};

// A Messages-shaped database written by a test: message and handle tables with the columns the
// reader's statements name. The connection stays open for the fixture's life, so a WAL database
// keeps its rows in the write-ahead log while the reader runs.
class MessagesDatabaseFixture
{
public:
    enum class Journal { rollback, writeAhead };
    enum class Tables { messageAndHandle, messageOnly };

    explicit MessagesDatabaseFixture(const QString &path, Journal journal = Journal::rollback,
                                     Tables tables = Tables::messageAndHandle);
    ~MessagesDatabaseFixture();
    MessagesDatabaseFixture(const MessagesDatabaseFixture &) = delete;
    MessagesDatabaseFixture &operator=(const MessagesDatabaseFixture &) = delete;

    void addHandle(qint64 rowID, const std::optional<QString> &id);
    void addMessage(const MessageRow &row);
    // Runs statements that take no parameters; fails the current test on an error.
    void execute(const QByteArray &sql);

private:
    sqlite3 *m_connection = nullptr;
};
