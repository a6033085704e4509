#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A long court message joined from the consecutive rows it arrived in.
struct CourtMultipartMessageAssembly {
    qint64 primaryMessageID = 0; // the first part, the one that carries the case number
    QList<qint64> messageIDs {}; // every part, ascending
    QString body {};
    std::optional<QString> courtName {};
    std::optional<QString> caseNumber {};
    QStringList partyNames {};
    std::optional<QString> documentTitle {}; // set when the joined text is a body-only notice

    bool operator==(const CourtMultipartMessageAssembly &) const = default;
};
