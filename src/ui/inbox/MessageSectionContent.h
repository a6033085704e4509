#pragma once

#include "model/DeliveryTask.h"
#include "model/MessageBodyLoadState.h"

#include <QList>
#include <QString>

#include <optional>

// The full-message and parsing sections of the detail view. Pure.

// "#812、#813".
QString rowIDListText(const QList<qint64> &rowIDs);

struct MessageBodyContent {
    enum class Kind { loaded, unavailable, loading };

    Kind kind = Kind::loading;
    std::optional<QString> joinLine {}; // two or more joined rows
    QString text {};                    // the body, the reason, or the loading sentence

    bool operator==(const MessageBodyContent &) const = default;
};
// `idle` reads as loading: the load starts as soon as the task is shown.
MessageBodyContent messageBodyContent(const MessageBodyLoadState &state, const QList<qint64> &displayedRowIDs,
                                      qint64 messageID);

struct ParsingLine {
    enum class Kind { field, deliveryLink };

    Kind kind = Kind::field;
    QString label {};
    QString value {};

    bool operator==(const ParsingLine &) const = default;
};
// The parsed fields in order; the link line stands for the original delivery link block.
QList<ParsingLine> parsingLines(const DeliveryTask &task, const QList<qint64> &displayedRowIDs);

// "2026年12月16日 13:05" in the user's time zone.
QString receivedAtText(const QDateTime &receivedAt);

// Only a link whose trimmed text passes the court link policy may be opened.
bool mayOpenDeliveryURL(const std::optional<QString> &originalURL);
