#pragma once

#include <QString>

// One file an archive run created in a case folder, with what proves later that it is still the
// file created. Kept in memory only, so a rollback is possible only while the application runs.
struct CaseArchiveCreatedFile {
    QString path {};
    QString sha256 {};
    QString authorizedRootPath {};         // as the run received it
    QString authorizedRootResolvedPath {}; // symbolic links resolved, standardised
    quint64 authorizedRootDeviceID = 0;
    quint64 authorizedRootFileID = 0;
    QString parentDirectoryPath {};
    QString parentDirectoryResolvedPath {};
    quint64 parentDirectoryDeviceID = 0;
    quint64 parentDirectoryFileID = 0;
    quint64 fileDeviceID = 0;
    quint64 fileID = 0;
    // False where the file system showed the file's name under another inode number than its
    // descriptor: then only its digest tells it apart.
    bool fileIdentityIsStable = true;

    bool operator==(const CaseArchiveCreatedFile &) const = default;
};
