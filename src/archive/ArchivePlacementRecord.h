#pragma once

#include "archive/ArchiveFileIdentity.h"

#include <QList>
#include <QString>

#include <optional>

// What an archive run is about to create in a case folder, written down in the application's own data
// before each name is created. A run killed midway leaves its record, and the next run in that folder
// knows the names as its own by the record, not by owner and mode, which removable drives and network
// shares do not keep. A finished run removes its record. Throws FileSystemError.
class ArchivePlacementRecord
{
public:
    struct Entry {
        QString name {};                  // a name in the case folder
        std::optional<QString> sourcePath {}; // for a copy written directly under its final name

        bool operator==(const Entry &) const = default;
    };

    // One run's record and the folder it is about; an empty path keeps no record.
    struct Target {
        QString recordPath {};
        QString folderResolvedPath {};
        ArchiveFileIdentity folderIdentity {};

        bool operator==(const Target &) const = default;
    };

    // A folder some record is about.
    struct Folder {
        QString resolvedPath {};
        ArchiveFileIdentity identity {};

        bool operator==(const Folder &) const = default;
    };

    struct Pending {
        QString recordPath {};
        QList<Entry> entries {};

        bool operator==(const Pending &) const = default;
    };

    // Adds the entries to the run's record and makes it durable before the caller creates the names.
    static void append(const Target &target, const QList<Entry> &entries);
    static void remove(const QString &recordPath);
    // Removes the half-written new versions of records that a killed run left, except the current run's.
    static void removeUnfinishedWrites(const QString &recordFolder, const QString &currentRecordPath);
    // The records other runs left for this folder; unreadable records are skipped.
    static QList<Pending> pending(const QString &recordFolder, const QString &folderResolvedPath,
                                  const ArchiveFileIdentity &folderIdentity);
    // Every folder the records left in `recordFolder` are about, each once; unreadable records are skipped.
    static QList<Folder> recordedFolders(const QString &recordFolder);
};
