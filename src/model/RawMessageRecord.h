#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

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
// Its members move as plain bytes: a growing list of records is extended in place, not copied over.
Q_DECLARE_TYPEINFO(RawMessageRecord, Q_RELOCATABLE_TYPE);
