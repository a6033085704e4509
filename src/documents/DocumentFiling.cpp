/*
 * Computes file digests and finds unused names for files that clash with an existing one. The path
 * forms rest on the directory-relative ones, so both kinds of call follow the same lookup rules.
 */
#include "DocumentFiling.h"

#include "documents/CourtLinkPolicy.h"
#include "model/DocumentFilingError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"

QString DocumentFiling::sha256(const QString &path)
{
    return sha256(path, PosixFiles::currentDirectory);
}

QString DocumentFiling::sha256(const QString &name, int directory)
{
    // Checking first gives a missing file its own error; other failures come from opening or
    // reading it.
    if (!PosixFiles::status(name, directory))
        throw DocumentFilingError(DocumentFilingError::Case::incomingFileMissing);
    const FileDescriptor file = PosixFiles::openForReading(name, directory);
    return Sha256::hex(Sha256::ofDescriptor(file.get()));
}

QString DocumentFiling::conflictStamp(const QDateTime &date, const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    const QDate day = local.date();
    const QTime time = local.time();
    // Zero padding keeps the width fixed: 5 March 2024, 07:08:09 gives 20240305-070809.
    return QString::asprintf("%04d%02d%02d-%02d%02d%02d", day.year(), day.month(), day.day(), time.hour(),
                             time.minute(), time.second());
}

QString DocumentFiling::conflictName(int directory, const QString &fileName, const QDateTime &date, const QTimeZone &zone)
{
    const QString stamp = QLatin1Char('-') + conflictStamp(date, zone);
    for (qint64 counter = 1;; ++counter) {
        // The first try has no number. If a-20240305-070809.pdf is taken, the next tries end in
        // -2.pdf, then -3.pdf.
        const QString suffix = counter >= 2 ? stamp + QLatin1Char('-') + QString::number(counter) : stamp;
        const QString candidate = CourtLinkPolicy::nameWithSuffix(fileName, suffix);
        if (!PosixFiles::status(candidate, directory))
            return candidate;
    }
}

QString DocumentFiling::conflictDestination(const QString &folderPath, const QString &fileName, const QDateTime &date,
                                            const QTimeZone &zone)
{
    // All candidates are looked up through this one open folder. Nothing is created, so the name
    // is free as of the lookup.
    const FileDescriptor folder = PosixFiles::openDirectory(folderPath);
    return folderPath + QLatin1Char('/') + conflictName(folder.get(), fileName, date, zone);
}
