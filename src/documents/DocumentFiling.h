#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The file digest and the conflict name shared by staging and archiving. Names are looked up
// without following symbolic links: a dangling link still takes its name.
class DocumentFiling
{
public:
    // SHA-256 of the file's bytes as 64 lower-case hex digits, read in 1 MiB chunks without following a
    // symbolic link. Throws DocumentFilingError (incomingFileMissing) or FileSystemError.
    static QString sha256(const QString &path);
    static QString sha256(const QString &name, int directory);

    // "yyyyMMdd-HHmmss" of the date in the zone.
    static QString conflictStamp(const QDateTime &date, const QTimeZone &zone);
    // The first free name stem-stamp[-n].extension (n from 2) inside the folder, the stem shortened so
    // the name keeps within a sanitised name's limits; the search has no bound.
    static QString conflictName(int directory, const QString &fileName, const QDateTime &date, const QTimeZone &zone);
    // The same, as a path inside the folder at `folderPath`.
    static QString conflictDestination(const QString &folderPath, const QString &fileName, const QDateTime &date,
                                       const QTimeZone &zone);
};
