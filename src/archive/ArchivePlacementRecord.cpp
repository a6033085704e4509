/*
 * Keeps one JSON object per run, holding the case folder's resolved path, its device and inode,
 * and the names the run is about to create. Appending reads the record, extends it and replaces it
 * as a whole through a neighbour with ".new" added to its name. The listing functions look for
 * "*.json" and so pass over such neighbours, which have their own clean-up. A record counts for a
 * folder only when path, device and inode all agree.
 */
#include "ArchivePlacementRecord.h"

#include "platform/files/AtomicReplacement.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

namespace {
const QString folderKey = QStringLiteral("folder");
// Device and inode are kept as decimal text: QJsonValue has no unsigned 64-bit number, so a value
// above 9223372036854775807 would not survive as one.
const QString deviceKey = QStringLiteral("device");
const QString inodeKey = QStringLiteral("inode");
const QString entriesKey = QStringLiteral("entries");
const QString nameKey = QStringLiteral("name");
const QString sourceKey = QStringLiteral("source");

// A record is a few hundred bytes; anything much larger is not one of ours.
constexpr qint64 maximumRecordSize = 1 << 20;

// A file that cannot be opened, is too large or does not hold a JSON object gives an empty object.
// That never passes describes(), because a missing key reads as empty text and QString::number
// never returns empty text.
QJsonObject read(const QString &recordPath)
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumRecordSize)
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The path alone would also accept a different folder created later under the same name; device
// and inode alone would accept the same folder after a move.
bool describes(const QJsonObject &record, const QString &folderResolvedPath, const ArchiveFileIdentity &identity)
{
    return record.value(folderKey).toString() == folderResolvedPath
        && record.value(deviceKey).toString() == QString::number(identity.device)
        && record.value(inodeKey).toString() == QString::number(identity.inode);
}

// For "run.json" this gives "run.json.new", the ending removeUnfinishedWrites() searches for; the
// two must change together.
QString newVersionName(const QString &recordPath)
{
    return QFileInfo(recordPath).fileName() + QStringLiteral(".new");
}
}

void ArchivePlacementRecord::append(const Target &target, const QList<Entry> &entries)
{
    if (target.recordPath.isEmpty())
        return;
    const QString &recordPath = target.recordPath;
    const QString &folderResolvedPath = target.folderResolvedPath;
    const ArchiveFileIdentity &folderIdentity = target.folderIdentity;
    const QString folder = QFileInfo(recordPath).absolutePath();
    // The records name the user's case folders: the folder is the user's alone, as the rest of the
    // application's data.
    if (!QFileInfo::exists(folder)
        && (!QDir().mkpath(folder)
            || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)))
        throw FileSystemError(QStringLiteral("mkdir"), EACCES, folder);
    // Entries from earlier calls of the same run are carried over, so a run may append in several
    // steps. A record that does not describe this folder is started afresh, without its old
    // entries.
    QJsonObject record = read(recordPath);
    if (!describes(record, folderResolvedPath, folderIdentity))
        record = {{folderKey, folderResolvedPath},
                  {deviceKey, QString::number(folderIdentity.device)},
                  {inodeKey, QString::number(folderIdentity.inode)}};
    QJsonArray recorded = record.value(entriesKey).toArray();
    for (const Entry &entry : entries) {
        QJsonObject entryObject{{nameKey, entry.name}};
        // The key is left out when there is no source, and pending() tests for its presence, so
        // "no source" stays distinct from an empty path.
        if (entry.sourcePath)
            entryObject.insert(sourceKey, *entry.sourcePath);
        recorded.append(entryObject);
    }
    record.insert(entriesKey, recorded);

    AtomicReplacement replacement(recordPath, newVersionName(recordPath));
    replacement.append(QJsonDocument(record).toJson(QJsonDocument::Compact));
    replacement.commit();
}

void ArchivePlacementRecord::remove(const QString &recordPath)
{
    // A run that never wrote a record has nothing here, which is no error.
    if (PosixFiles::status(recordPath))
        PosixFiles::unlink(recordPath);
}

void ArchivePlacementRecord::removeUnfinishedWrites(const QString &recordFolder, const QString &currentRecordPath)
{
    const QDir folder(recordFolder);
    // Stays empty without a current record; no file name equals it, so each unfinished write found
    // is then removed.
    const QString current = currentRecordPath.isEmpty() ? QString() : newVersionName(currentRecordPath);
    for (const QString &fileName : folder.entryList({QStringLiteral("*.json.new")}, QDir::Files | QDir::Hidden)) {
        if (fileName != current)
            QFile::remove(folder.filePath(fileName));
    }
}

QList<ArchivePlacementRecord::Pending> ArchivePlacementRecord::pending(const QString &recordFolder,
                                                                       const QString &folderResolvedPath,
                                                                       const ArchiveFileIdentity &folderIdentity)
{
    QList<Pending> found;
    const QDir folder(recordFolder);
    // The run's own record is listed too once append() has written it, so a caller wanting only
    // what earlier runs left must ask before its first append.
    for (const QString &fileName : folder.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden)) {
        const QString recordPath = folder.filePath(fileName);
        const QJsonObject record = read(recordPath);
        if (!describes(record, folderResolvedPath, folderIdentity))
            continue;
        Pending pendingRecord{.recordPath = recordPath};
        for (const QJsonValue &value : record.value(entriesKey).toArray()) {
            const QJsonObject entry = value.toObject();
            Entry parsed{.name = entry.value(nameKey).toString()};
            if (entry.contains(sourceKey))
                parsed.sourcePath = entry.value(sourceKey).toString();
            pendingRecord.entries.append(parsed);
        }
        found.append(pendingRecord);
    }
    return found;
}

QList<ArchivePlacementRecord::Folder> ArchivePlacementRecord::recordedFolders(const QString &recordFolder)
{
    QList<Folder> folders;
    const QDir folder(recordFolder);
    for (const QString &fileName : folder.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden)) {
        const QJsonObject record = read(folder.filePath(fileName));
        // toULongLong() returns 0 for text that is no number, so these flags are what tells a
        // failed reading from a real 0.
        bool deviceRead = false;
        bool inodeRead = false;
        const Folder described{.resolvedPath = record.value(folderKey).toString(),
                               .identity = {.device = record.value(deviceKey).toString().toULongLong(&deviceRead),
                                            .inode = record.value(inodeKey).toString().toULongLong(&inodeRead)}};
        // Two killed runs in one folder leave two records with equal path and identity; the second
        // is dropped here.
        if (described.resolvedPath.isEmpty() || !deviceRead || !inodeRead || folders.contains(described))
            continue;
        folders.append(described);
    }
    return folders;
}
