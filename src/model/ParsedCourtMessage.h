#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What the court message parser made of one message.
struct ParsedCourtMessage {
    qint64 messageID = 0;
    QDateTime receivedAt {};
    QString sender {}; // always the normalised court sender "12368"
    QString body {};
    std::optional<QString> courtName {};
    std::optional<QString> caseNumber {};
    QStringList partyNames {};
    std::optional<QString> originalURL {}; // the normalised delivery link

    bool operator==(const ParsedCourtMessage &) const = default;
};
