#pragma once

#include "model/MessagesReadCursor.h"
#include "model/RawMessageRecord.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The outcome of a successful access check: the database that was opened and whether it is readable.
struct MessagesAccess {
    QString databasePath {};
    bool readable = false;

    bool operator==(const MessagesAccess &) const = default;
};

// One page of the court messages a paged read hands over.
struct MessagesPage {
    QList<RawMessageRecord> records {}; // in no particular order
    // Every row's date so far is stored as an integer, so databaseDate orders the rows as the database sorts them.
    bool integerDates = true;

    bool operator==(const MessagesPage &) const = default;
};

// Read-only access to the court messages in the Messages database. Every operation runs off the
// caller's thread and throws MessagesDataSourceError.
class CourtMessageDataSource
{
public:
    virtual ~CourtMessageDataSource() = default;

    // Opens the database and verifies that it has the tables the queries need.
    virtual QCoro::Task<MessagesAccess> checkAccess() = 0;
    // The court messages strictly after the cursor (all of them without one), newest first; with a
    // limit (1 to 500) only the newest that many.
    virtual QCoro::Task<QList<RawMessageRecord>> fetchMessages(std::optional<int> limit,
                                                               std::optional<MessagesReadCursor> after) = 0;
    // The rows of fetchMessages(no limit, after), in no particular order, a page at a time: each page goes
    // to `takePage` on the caller's thread before the next is read, so the rows never stand in memory all
    // at once. Reading stops early when `takePage` returns false.
    virtual QCoro::Task<> fetchMessagePages(std::optional<MessagesReadCursor> after,
                                            std::function<bool(const MessagesPage &)> takePage) = 0;
    // The court messages among the given row IDs, newest first; IDs of 0 or below are ignored.
    virtual QCoro::Task<QList<RawMessageRecord>> fetchMessages(QList<qint64> ids) = 0;
    // The database file read, when the source reads one.
    virtual QString databasePath() const { return {}; }
};
