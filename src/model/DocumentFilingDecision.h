#pragma once

#include <QString>
#include <QUrl>

// Where an incoming staged file goes. Only the payload of the current case is set.
struct DocumentFilingDecision {
    enum class Kind { available, duplicate, conflict };

    Kind kind = Kind::available;
    QUrl destination {};      // available, conflict (the first free conflict name)
    QUrl existing {};         // duplicate
    QString sha256 {};        // available, duplicate: the incoming file's digest
    QString incomingSHA256 {}; // conflict
    QString existingSHA256 {}; // conflict

    bool operator==(const DocumentFilingDecision &) const = default;

    static DocumentFilingDecision available(QUrl destination, QString sha256)
    {
        return {.kind = Kind::available, .destination = std::move(destination), .sha256 = std::move(sha256)};
    }
    static DocumentFilingDecision duplicate(QUrl existing, QString sha256)
    {
        return {.kind = Kind::duplicate, .existing = std::move(existing), .sha256 = std::move(sha256)};
    }
    static DocumentFilingDecision conflict(QUrl destination, QString incomingSHA256, QString existingSHA256)
    {
        return {.kind = Kind::conflict,
                .destination = std::move(destination),
                .incomingSHA256 = std::move(incomingSHA256),
                .existingSHA256 = std::move(existingSHA256)};
    }
};
