#pragma once

#include "model/RawMessageRecord.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The position after the newest message read so far.
struct MessagesReadCursor {
    std::optional<qint64> databaseDate {};
    QDateTime receivedAt {};
    qint64 messageID = 0;

    bool operator==(const MessagesReadCursor &) const = default;

    // The newest record's cursor: the later date wins, then the greater ID; exact ties keep the earlier.
    static std::optional<MessagesReadCursor> latest(const QList<RawMessageRecord> &records);
    // Before every row of any file: a reading from here takes them all.
    static MessagesReadCursor beforeEveryRow();
};
