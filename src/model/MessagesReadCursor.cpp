/*
 * Computes cursors for reading messages: the newest position in a batch, and a start position that
 * precedes the rows.
 */
#include "MessagesReadCursor.h"

#include <limits>

std::optional<MessagesReadCursor> MessagesReadCursor::latest(const QList<RawMessageRecord> &records)
{
    std::optional<MessagesReadCursor> best;
    for (const RawMessageRecord &record : records) {
        const MessagesReadCursor cursor{record.databaseDate, record.receivedAt, record.messageID};
        // IDs 7 at 10:00, 3 at 10:05 and 9 at 10:05 give 9, in whatever order they come.
        if (!best || cursor.receivedAt > best->receivedAt
            || (cursor.receivedAt == best->receivedAt && cursor.messageID > best->messageID))
            best = cursor;
    }
    return best;
}

MessagesReadCursor MessagesReadCursor::beforeEveryRow()
{
    // No raw date is lower than this one.
    return MessagesReadCursor{.databaseDate = std::numeric_limits<qint64>::min(),
                              .receivedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
                              .messageID = 0};
}
