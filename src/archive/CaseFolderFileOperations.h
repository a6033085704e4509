#pragma once

#include "archive/ArchiveDirectoryMetadata.h"
#include "archive/ArchiveFileIdentity.h"
#include "archive/ArchiveTargetAuthorization.h"
#include "model/CaseArchiveCreatedFile.h"
#include "model/CaseDocumentArchiveCheckpoint.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class FileDescriptor;

// The only way the archiver writes into a user's case folder. The folder may change under us at any
// moment (the user, the file manager, other programs), so nothing is ever replaced, no symbolic link is
// followed, only files proven to be our own are removed, and the identities of the authorised root, the
// case folder and each file are checked again before every step that writes, renames or removes.
// Work is relative to a verified folder descriptor. Synchronous; throws CaseDocumentArchiveError, and
// FileSystemError when a digest read fails.
class CaseFolderFileOperations
{
public:
    using CheckpointHook = std::function<void(const CaseDocumentArchiveCheckpoint &)>;

    static constexpr qint64 bufferSize = 1048576;

    // The hook is called at the checkpoints of a copy and a removal; when it throws, the operation
    // fails there with that step's clean-up.
    explicit CaseFolderFileOperations(CheckpointHook checkpointHook = {});

    // Fixes the folders of a run: a real root folder, a real target folder within it and outside the
    // staging root.
    ArchiveTargetAuthorization authorizeTarget(const QString &authorizedRoot, const QString &targetDirectory,
                                               const QString &stagingRoot) const;
    void reverifyAuthorization(const ArchiveTargetAuthorization &authorization) const;
    // An open descriptor of the target folder, verified to be the authorised one.
    FileDescriptor openTargetDirectory(const ArchiveTargetAuthorization &authorization) const;
    void verifyDirectoryDescriptor(int directory, const ArchiveFileIdentity &identity) const;
    void checkDestinationParent(const QString &destination, const QString &targetDirectory) const;
    static bool isContained(const QString &child, const QString &parent);

    static QString sha256OfDescriptor(int descriptor);
    QString hashRegularFile(const QString &name, int directory, const ArchiveFileIdentity &identity) const;
    // The digest of the regular file under `filename`, or nothing when the name is free.
    std::optional<QString> inspectDestination(const QString &filename, int directory,
                                              const ArchiveTargetAuthorization &authorization) const;
    QString rehashExistingDestination(const QString &destination,
                                      const ArchiveTargetAuthorization &authorization) const;
    // Copies the source into `destination` and returns the digest of the bytes copied.
    QString copyBytes(const QString &source, int destination, const QString &filename) const;
    // Copies through a fresh ".tessarune-<uuid>.tmp" while hashing the source bytes it copies (a source
    // that no longer has `sha256` is refused), synchronises it, moves it to `destination` without
    // replacing anything, and reads it back there once to check its digest. On failure nothing of the
    // copy stays, or the error is rollbackFailed. Its name is durable only once the folder is
    // synchronised: synchronizeTargetDirectory after the last copy.
    CaseArchiveCreatedFile copyIntoDestination(const QString &source, const QString &destination,
                                               const QString &sha256, const ArchiveTargetAuthorization &authorization,
                                               int index) const;
    // Makes the names of the copies moved into the target folder durable; a failure is reported for
    // `filename`.
    void synchronizeTargetDirectory(const ArchiveTargetAuthorization &authorization, const QString &filename) const;
    // Removes `filename` only while it is still the expected file (identity, and digest when given),
    // checked at its own name and again after it was renamed to a ".tessarune-delete-<uuid>.tmp" capture.
    void safeUnlink(const QString &filename, int directory, const ArchiveFileIdentity &fileIdentity,
                    const std::optional<QString> &sha256, const ArchiveFileIdentity &directoryIdentity) const;
    void rollbackCreatedFile(const CaseArchiveCreatedFile &createdFile) const;
    // Newest first; every file is attempted, and the first failure met is thrown afterwards.
    void rollbackCreatedFiles(const QList<CaseArchiveCreatedFile> &createdFiles) const;

    static QString temporaryName();
    static QString captureName();
    // Removes what a killed run left in the target folder under temporaryName() or captureName():
    // regular files of this user with mode 0600 and exactly those name forms, nothing else. Returns
    // the names removed; a name that cannot be removed stays and is not reported.
    QStringList removeLeftovers(const ArchiveTargetAuthorization &authorization) const;

private:
    void checkpoint(const CaseDocumentArchiveCheckpoint &point) const;
    ArchiveDirectoryMetadata realDirectory(const QString &path) const;
    void requireFreeName(const QString &name, int directory) const;
    void moveIntoPlace(const QString &temporary, const QString &name, int directory) const;
    void removeCapture(const QString &capture, int directory, const ArchiveFileIdentity &fileIdentity,
                       const std::optional<QString> &sha256) const;
    void checkRecordedFolders(const CaseArchiveCreatedFile &createdFile, const QString &root,
                              const QString &parent) const;

    CheckpointHook m_checkpointHook;
};
