#include "DocumentFiling.h"

#include "model/DocumentFilingError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"

QString DocumentFiling::sha256(const QString &path)
{
    return sha256(path, PosixFiles::currentDirectory);
}

QString DocumentFiling::sha256(const QString &name, int directory)
{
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
    return QString::asprintf("%04d%02d%02d-%02d%02d%02d", day.year(), day.month(), day.day(), time.hour(),
                             time.minute(), time.second());
}

QString DocumentFiling::conflictName(int directory, const QString &fileName, const QDateTime &date, const QTimeZone &zone)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < fileName.size() - 1;
    const QString stem = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot + 1) : QString();
    const QString stamp = conflictStamp(date, zone);
    for (qint64 counter = 1;; ++counter) {
        QString candidate = stem + QLatin1Char('-') + stamp;
        if (counter >= 2)
            candidate += QLatin1Char('-') + QString::number(counter);
        if (!extension.isEmpty())
            candidate += QLatin1Char('.') + extension;
        if (!PosixFiles::status(candidate, directory))
            return candidate;
    }
}

QString DocumentFiling::conflictDestination(const QString &folderPath, const QString &fileName, const QDateTime &date,
                                            const QTimeZone &zone)
{
    const FileDescriptor folder = PosixFiles::openDirectory(folderPath);
    return folderPath + QLatin1Char('/') + conflictName(folder.get(), fileName, date, zone);
}
