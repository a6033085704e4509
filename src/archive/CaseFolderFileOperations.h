#pragma once

#include "archive/ArchiveDirectoryMetadata.h"
#include "archive/ArchiveFileIdentity.h"
#include "archive/ArchivePlacementRecord.h"
#include "archive/ArchiveTargetAuthorization.h"
#include "model/CaseArchiveCreatedFile.h"
#include "model/CaseDocumentArchiveCheckpoint.h"
#include "platform/files/FileChangeStamp.h"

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
    // fails there with that step's clean-up. Runs keep their placement records in `recordFolder`;
    // without one they keep none.
    explicit CaseFolderFileOperations(CheckpointHook checkpointHook = {}, QString recordFolder = {});

    // Fixes the folders of a run: a real root folder, a real target folder within it and outside the
    // staging root.
    ArchiveTargetAuthorization authorizeTarget(const QString &authorizedRoot, const QString &targetDirectory,
                                               const QString &stagingRoot) const;
    void reverifyAuthorization(const ArchiveTargetAuthorization &authorization) const;
    // A fresh record path for a run (empty without a record folder); the record is written on first use.
    QString newPlacementRecordPath() const;
    // Learns what the target folder's file system keeps, with a recorded file of our own that is
    // removed again: whether a rename can refuse to replace, and whether a name shows the inode number
    // of its descriptor. The same record write names `temporaryCount` temporary names for the run's
    // copies, so each copy does not make a durable record write of its own.
    ArchiveTargetAuthorization probeTarget(const ArchiveTargetAuthorization &authorization,
                                           qsizetype temporaryCount = 0) const;
    // The run is over: its record goes.
    void finishRun(const ArchiveTargetAuthorization &authorization) const;
    // An open descriptor of the target folder, verified to be the authorised one.
    FileDescriptor openTargetDirectory(const ArchiveTargetAuthorization &authorization) const;
    void verifyDirectoryDescriptor(int directory, const ArchiveFileIdentity &identity) const;
    void checkDestinationParent(const QString &destination, const QString &targetDirectory) const;
    static bool isContained(const QString &child, const QString &parent);

    static QString sha256OfDescriptor(int descriptor);
    // Without an identity (a file system that does not keep them) only the kind is checked.
    QString hashRegularFile(const QString &name, int directory,
                            const std::optional<ArchiveFileIdentity> &identity) const;
    // The digest of the regular file under `filename`, or nothing when the name is free.
    std::optional<QString> inspectDestination(const QString &filename, int directory,
                                              const ArchiveTargetAuthorization &authorization) const;
    QString rehashExistingDestination(const QString &destination,
                                      const ArchiveTargetAuthorization &authorization) const;
    // Copies the source into `destination` and returns the digest of the bytes copied; a source that
    // still shows `unchangedStamp` is copied without one, and nothing is returned.
    std::optional<QString> copyBytes(const QString &source, int destination, const QString &filename,
                                     const std::optional<FileChangeStamp> &unchangedStamp = std::nullopt) const;
    // Copies as copyBytes does, refuses a digest other than `sha256` and synchronises the copy.
    void copySynchronized(const QString &source, int destination, const QString &filename, const QString &sha256,
                          const std::optional<FileChangeStamp> &unchangedStamp = std::nullopt) const;
    // Copies through a fresh ".tessarune-<uuid>.tmp" while hashing the source bytes it copies (a source
    // that no longer has `sha256` is refused; one that still shows `sourceStamp`, the stamp it had
    // while `sha256` was taken, holds those bytes and is not hashed again), synchronises it, moves it to `destination` without
    // replacing anything, and reads it back there once to check its digest. Where the file system
    // cannot rename without replacing, or does not keep inode numbers, the copy is written straight
    // into `destination` created exclusively, synchronised and read back once through its name. On failure nothing of the copy stays, or the error is rollbackFailed. Its name is
    // durable only once the folder is synchronised: synchronizeTargetDirectory after the last copy.
    CaseArchiveCreatedFile copyIntoDestination(const QString &source, const QString &destination,
                                               const QString &sha256, const ArchiveTargetAuthorization &authorization,
                                               int index,
                                               const std::optional<FileChangeStamp> &sourceStamp = std::nullopt) const;
    // Makes the names of the copies moved into the target folder durable; a failure is reported for
    // `filename`.
    void synchronizeTargetDirectory(const ArchiveTargetAuthorization &authorization, const QString &filename) const;
    // Removes `filename` only while it is still the expected file (identity where the file system keeps
    // one, and digest when given; at least one of them), checked at its own name and again after it was
    // renamed to a ".tessarune-delete-<uuid>.tmp" capture, which the record names first.
    void safeUnlink(const QString &filename, int directory, const std::optional<ArchiveFileIdentity> &fileIdentity,
                    const std::optional<QString> &sha256, const ArchiveFileIdentity &directoryIdentity,
                    const ArchivePlacementRecord::Target &record = {}) const;
    void rollbackCreatedFile(const CaseArchiveCreatedFile &createdFile) const;
    // Newest first; every file is attempted, and the first failure met is thrown afterwards.
    void rollbackCreatedFiles(const QList<CaseArchiveCreatedFile> &createdFiles) const;

    static QString temporaryName();
    static QString captureName();
    // Removes what a killed run left in the target folder: names its record lists, where a
    // temporaryName() or captureName() goes and a copy written straight under its final name goes only
    // while it is a strict beginning of its staged source; and, from runs without a record, regular
    // files of this user with mode 0600 and exactly those name forms. Nothing else. Returns the names
    // removed; a name that cannot be removed stays and is not reported.
    QStringList removeLeftovers(const ArchiveTargetAuthorization &authorization) const;
    // The same for the names the records of killed runs list, in every folder they are about that is
    // still the recorded folder, not only in the folder of a next run. Returns the full paths removed.
    QStringList removeRecordedLeftoversEverywhere() const;

private:
    void checkpoint(const CaseDocumentArchiveCheckpoint &point) const;
    ArchiveDirectoryMetadata realDirectory(const QString &path) const;
    ArchivePlacementRecord::Target recordTarget(const ArchiveTargetAuthorization &authorization) const;
    void requireFreeName(const QString &name, int directory) const;
    void moveIntoPlace(const QString &temporary, const QString &name, int directory) const;
    CaseArchiveCreatedFile placeDirectly(const QString &source, const QString &destinationPath, const QString &sha256,
                                         const ArchiveTargetAuthorization &authorization, int index, int directory,
                                         const std::optional<FileChangeStamp> &sourceStamp) const;
    CaseArchiveCreatedFile createdFile(const QString &destinationPath, const QString &sha256,
                                       const ArchiveTargetAuthorization &authorization,
                                       const ArchiveFileIdentity &fileIdentity, bool identityIsStable) const;
    void removeCapture(const QString &capture, int directory, const std::optional<ArchiveFileIdentity> &fileIdentity,
                       const std::optional<QString> &sha256) const;
    QStringList removeRecordedLeftovers(const ArchiveTargetAuthorization &authorization, int directory) const;
    // The digest of `name` when it holds a strict beginning of the file at `sourcePath`.
    std::optional<QString> partialCopyDigest(const QString &name, int directory, const QString &sourcePath) const;
    void checkRecordedFolders(const CaseArchiveCreatedFile &createdFile, const QString &root,
                              const QString &parent) const;

    CheckpointHook m_checkpointHook;
    QString m_recordFolder;
};
