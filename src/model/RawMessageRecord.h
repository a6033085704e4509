#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// One received message as read from the Messages database, or made from pasted text.
struct RawMessageRecord {
    qint64 messageID = 0; // negative for pasted text
    QDateTime receivedAt {};
    QString sender {};
    std::optional<QString> text {};
    std::optional<QByteArray> attributedBody {};
    std::optional<qint64> databaseDate {}; // the row's raw date; absent for pasted text

    bool operator==(const RawMessageRecord &) const = default;
};
