#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>

// One downloadable document announced by the court page. The same name under two addresses, or one
// address under two names, are two documents.
struct CourtRemoteDocument {
    QString filename {}; // already sanitised: ends in ".pdf" in lower case
    QUrl remoteURL {};   // https on the document storage host

    bool operator==(const CourtRemoteDocument &) const = default;
};

inline size_t qHash(const CourtRemoteDocument &document, size_t seed = 0)
{
    return qHashMulti(seed, document.filename, document.remoteURL);
}
