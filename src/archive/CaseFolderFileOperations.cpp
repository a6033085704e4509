/*
 * Does an archive run's file work in the target folder. authorizeTarget fixes the folders' paths
 * and identities, and later steps compare against them before and after acting. A run then clears
 * leftovers, probes the folder, copies, synchronizes and drops its placement record. Temporary and
 * capture names enter that record before a file carries them, so a later run can find what a
 * killed one left. Copies are written under a temporary name and renamed where the probe found
 * that possible, otherwise directly under the final name. safeUnlink takes back copies by
 * identity, digest or both.
 */
#include "CaseFolderFileOperations.h"

#include "archive/ArchivePaths.h"
#include "model/CaseDocumentArchiveError.h"
#include "platform/files/DirectoryTree.h"
#include "platform/files/ExclusiveFile.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <exception>

namespace {
using Error = CaseDocumentArchiveError;

// Stands in for the file name in errors that concern the folder itself and no single document.
const QString caseFolderName = QStringLiteral("案件目录");

// lstat; nothing when the call fails for any reason.
std::optional<FileStatus> statusOrNothing(const QString &path, int directory = PosixFiles::currentDirectory)
{
    try {
        return PosixFiles::status(path, directory);
    } catch (const FileSystemError &) {
        return std::nullopt;
    }
}

// A symbolic link to a folder does not count, because the status describes the link itself. A
// missing status does not count either.
bool isRealDirectory(const std::optional<FileStatus> &status)
{
    return status && status->kind == FileKind::directory;
}

// A rename that never replaces. Where the file system refuses the flag, the target is checked to be
// free first: only fresh random capture names, and a name this application just vacated, go this way.
void renameWithoutReplacing(const QString &from, const QString &to, int directory)
{
    try {
        PosixFiles::renameExclusive(from, to, directory, directory);
        return;
    } catch (const FileSystemError &error) {
        // Only a refusal of the flag itself leads to the fallback. Other errors reach the caller,
        // and safeUnlink tells ENOENT apart from the rest.
        if (!PosixFiles::isUnsupported(error.errorNumber()))
            throw;
    }
    if (PosixFiles::status(to, directory))
        throw FileSystemError(QStringLiteral("renameat"), EEXIST, to);
    PosixFiles::rename(from, to, directory, directory);
}

// An identity to compare where the file system keeps them; elsewhere a name shows another inode
// number at every look, and only the kind and the digest are compared.
std::optional<ArchiveFileIdentity> comparable(const ArchiveTargetAuthorization &authorization,
                                              const ArchiveFileIdentity &identity)
{
    // An empty result switches identity checks off: hashRegularFile and the callers test for a
    // value before they compare.
    if (!authorization.keepsFileIdentities)
        return std::nullopt;
    return identity;
}

const QRegularExpression &leftoverName()
{
    // Has to stay in step with temporaryName and captureName, whose names it accepts with and
    // without the "delete-" part. Only lower-case hex digits match, which is why both lower the
    // UUID they append.
    static const QRegularExpression pattern(
        QStringLiteral("^\\.tessarune-(delete-)?[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.tmp$"));
    return pattern;
}
}

CaseFolderFileOperations::CaseFolderFileOperations(CheckpointHook checkpointHook, QString recordFolder)
    : m_checkpointHook(std::move(checkpointHook))
    , m_recordFolder(std::move(recordFolder))
{
}

QString CaseFolderFileOperations::newPlacementRecordPath() const
{
    // Without a record folder the path is empty, and an empty path means throughout that the run
    // keeps no record. Otherwise only a fresh name is made; nothing is written here.
    if (m_recordFolder.isEmpty())
        return {};
    return m_recordFolder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()
        + QStringLiteral(".json");
}

ArchivePlacementRecord::Target CaseFolderFileOperations::recordTarget(const ArchiveTargetAuthorization &authorization) const
{
    // A record is tied to its folder by resolved path and identity together, the same two values
    // with which removeRecordedLeftovers asks for pending records.
    return {.recordPath = authorization.placementRecordPath,
            .folderResolvedPath = authorization.targetDirectoryResolved,
            .folderIdentity = authorization.targetIdentity};
}

// A file system error ends here, because the callers already have a result or an error of their
// own to hand on.
void CaseFolderFileOperations::finishRun(const ArchiveTargetAuthorization &authorization) const
{
    if (authorization.placementRecordPath.isEmpty())
        return;
    try {
        ArchivePlacementRecord::remove(authorization.placementRecordPath);
    } catch (const FileSystemError &) {
        // A record left behind only names files that are gone or whole; the next run settles it.
    }
}

// Learns by trial what the target's file system can do: it creates a small file, looks it up by
// name, tries an exclusive rename and removes the file. The findings go into a copy of the
// authorization, which must be used from then on, since the flags in the one passed in are still
// at their defaults.
ArchiveTargetAuthorization CaseFolderFileOperations::probeTarget(const ArchiveTargetAuthorization &authorization,
                                                                qsizetype temporaryCount) const
{
    ArchiveTargetAuthorization probed = authorization;
    const FileDescriptor folder = openTargetDirectory(authorization);
    const QString probe = temporaryName();
    const QString moved = temporaryName();
    // Both probe names are recorded before a file exists, so a run killed in between leaves
    // nothing that its record does not name.
    QList<ArchivePlacementRecord::Entry> entries{{.name = probe}, {.name = moved}};
    QStringList temporaries;
    // Without a record nothing is named ahead: each copy makes its own name then.
    if (!authorization.placementRecordPath.isEmpty()) {
        // The names are written in one go, and copyIntoDestination picks them by document index,
        // so the count has to match the documents. Three documents give five entries: the two
        // probe names and three temporaries.
        for (qsizetype count = 0; count < temporaryCount; ++count) {
            temporaries.append(temporaryName());
            entries.append({.name = temporaries.constLast()});
        }
    }
    bool created = false;
    // The error thrown for a failure in the block below, unless creating the probe file replaces
    // it with unsafeTarget.
    Error failure(Error::Case::copyVerificationFailed, caseFolderName);
    try {
        ArchivePlacementRecord::append(recordTarget(authorization), entries);
        probed.recordedTemporaryNames = temporaries;
        FileDescriptor file;
        try {
            file = ExclusiveFile::createForReadWrite(probe, folder.get(), 0600);
        } catch (const FileSystemError &) {
            // The folder takes no file as this application's own (a failing drive, a share with odd
            // rights, a folder we may not write): nothing was copied yet, and what the creation made
            // went with it.
            failure = Error(Error::Case::unsafeTarget);
            throw;
        }
        created = true;
        const ArchiveFileIdentity descriptorIdentity = PosixFiles::status(file.get()).identity;
        const std::optional<FileStatus> first = PosixFiles::status(probe, folder.get());
        const std::optional<FileStatus> second = PosixFiles::status(probe, folder.get());
        // The name is looked up twice because some file systems show a new inode number at each
        // look. Both looks have to agree with the descriptor: a descriptor showing 40 and names
        // showing 40 and then 41 count as not kept.
        probed.keepsFileIdentities = first && second && first->identity == descriptorIdentity
            && second->identity == descriptorIdentity;
        // Follows the name the file currently has, so that the unlink below finds it whether or
        // not the rename took place.
        QString left = probe;
        try {
            PosixFiles::renameExclusive(probe, moved, folder.get(), folder.get());
            left = moved;
        } catch (const FileSystemError &error) {
            // A refused flag is an answer to the probe and is noted as such. Another error means
            // that the folder does not work as needed and ends the probe.
            if (!PosixFiles::isUnsupported(error.errorNumber()))
                throw;
            probed.renamesWithoutReplacing = false;
        }
        // Closed before the name is removed, since on NFS unlinking a file that is still open
        // leaves a renamed remainder until it is closed.
        file.reset();
        // A random name of this run's record: nobody else's file can be under it.
        PosixFiles::unlink(left, folder.get());
    } catch (const FileSystemError &) {
        // The probe goes under whichever of its names it has; a name that cannot go stays in the
        // record, for the next run to remove.
        bool removed = true;
        for (const QString &name : {probe, moved}) {
            try {
                // When creation failed, nothing is looked up and the record is dropped at once.
                // Otherwise both names are tried, because the failure may have come before or
                // after the rename.
                if (created && PosixFiles::status(name, folder.get()))
                    PosixFiles::unlink(name, folder.get());
            } catch (const FileSystemError &) {
                removed = false;
            }
        }
        if (removed)
            finishRun(authorization);
        throw failure;
    }
    return probed;
}

void CaseFolderFileOperations::checkpoint(const CaseDocumentArchiveCheckpoint &point) const
{
    // A hook may throw to stop the work at this point. In the copying methods the calls made after
    // the file exists sit inside the try blocks, so such an exception leads through the same undo
    // as a failed check.
    if (m_checkpointHook)
        m_checkpointHook(point);
}

QString CaseFolderFileOperations::temporaryName()
{
    // The leading dot hides the file in ordinary listings. The form must match leftoverName, or a
    // temporary left by a killed run would not be recognised.
    return QStringLiteral(".tessarune-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()
        + QStringLiteral(".tmp");
}

QString CaseFolderFileOperations::captureName()
{
    // The "delete-" part sets a captured file apart from a half-written copy. leftoverName accepts
    // both, so a capture that a kill left behind is cleared like a temporary.
    return QStringLiteral(".tessarune-delete-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()
        + QStringLiteral(".tmp");
}

// Works in two passes: first the names that records of earlier runs hold, then a listing of the
// folder for temporaries that no record names. The second pass is optional, so a folder that
// cannot be listed still gives the result of the first. The names returned are sorted.
QStringList CaseFolderFileOperations::removeLeftovers(const ArchiveTargetAuthorization &authorization) const
{
    const FileDescriptor folder = openTargetDirectory(authorization);
    QStringList removed = removeRecordedLeftovers(authorization, folder.get());
    QList<DirectoryEntry> entries;
    try {
        entries = DirectoryTree::entries(folder.get());
    } catch (const FileSystemError &) {
        return removed;
    }
    for (const DirectoryEntry &entry : std::as_const(entries)) {
        // The name alone is not enough to remove a file. It must also be a regular file of the
        // current user with exactly the mode 0600 that the copies are created with; one with mode
        // 0644 is left alone.
        if (!leftoverName().match(entry.name).hasMatch() || entry.status.kind != FileKind::regular
            || entry.status.mode != 0600 || entry.status.owner != PosixFiles::currentUserID())
            continue;
        try {
            // Still the file that was listed: a name taken over since then is left alone.
            const std::optional<FileStatus> current = PosixFiles::status(entry.name, folder.get());
            if (!current || current->identity != entry.status.identity)
                continue;
            PosixFiles::unlink(entry.name, folder.get());
            removed.append(entry.name);
        } catch (const FileSystemError &) {
            // It stays for the next run.
        }
    }
    if (!removed.isEmpty()) {
        // The files are gone from the folder either way. A failure here only leaves open whether
        // that is durable yet, and it does not stop the run.
        try {
            PosixFiles::synchronize(folder.get());
        } catch (const FileSystemError &) {
        }
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

// Goes by the records alone and does not list the folders, so a temporary that no record names is
// found only by removeLeftovers when a run next uses that folder.
QStringList CaseFolderFileOperations::removeRecordedLeftoversEverywhere() const
{
    QStringList removed;
    if (m_recordFolder.isEmpty())
        return removed;
    for (const ArchivePlacementRecord::Folder &recorded : ArchivePlacementRecord::recordedFolders(m_recordFolder)) {
        // Only the very folder the record names: one moved, replaced or not mounted now is left alone.
        FileDescriptor folder;
        try {
            folder = PosixFiles::openDirectory(recorded.resolvedPath);
            if (PosixFiles::status(folder.get()).identity != recorded.identity)
                continue;
        } catch (const FileSystemError &) {
            continue;
        }
        // Only the target's fields are filled. That is enough for removeRecordedLeftovers and
        // finishRun, but a step that calls reverifyAuthorization would fail on the empty root
        // path.
        ArchiveTargetAuthorization authorization;
        authorization.targetDirectory = recorded.resolvedPath;
        authorization.targetDirectoryResolved = recorded.resolvedPath;
        authorization.targetIdentity = recorded.identity;
        // Holds the capture names of the removals, so that a kill now leaves nothing unnamed.
        authorization.placementRecordPath = newPlacementRecordPath();
        const QStringList names = removeRecordedLeftovers(authorization, folder.get());
        finishRun(authorization);
        if (names.isEmpty())
            continue;
        try {
            PosixFiles::synchronize(folder.get());
        } catch (const FileSystemError &) {
        }
        // Full paths are returned because the names come from different folders; removeLeftovers,
        // which handles a single folder, returns bare names.
        for (const QString &name : names)
            removed.append(recorded.resolvedPath + QLatin1Char('/') + name);
    }
    return removed;
}

// Works through the records of earlier runs for this folder. A name that is gone, is no regular
// file or holds a whole copy counts as settled. A record is deleted once each of its entries is
// settled; otherwise it stays and is read again next time.
QStringList CaseFolderFileOperations::removeRecordedLeftovers(const ArchiveTargetAuthorization &authorization,
                                                              int directory) const
{
    QStringList removed;
    if (m_recordFolder.isEmpty())
        return removed;
    const QList<ArchivePlacementRecord::Pending> records = ArchivePlacementRecord::pending(
        m_recordFolder, authorization.targetDirectoryResolved, authorization.targetIdentity);
    for (const ArchivePlacementRecord::Pending &record : records) {
        // The current run's own record is skipped: its names are in use or about to be.
        if (record.recordPath == authorization.placementRecordPath)
            continue;
        bool settled = true;
        for (const ArchivePlacementRecord::Entry &entry : record.entries) {
            // The calls below resolve the entry against the folder descriptor, so anything but a
            // plain name is passed over.
            if (!ArchivePaths::isPlainName(entry.name))
                continue;
            try {
                const std::optional<FileStatus> status = PosixFiles::status(entry.name, directory);
                if (!status || status->kind != FileKind::regular)
                    continue;
                // The random name is proof enough here, so the content is not looked at. Names
                // without this pattern are final names and need the comparison with the source
                // further down.
                if (leftoverName().match(entry.name).hasMatch()) {
                    // A random name the record gave to a temporary of that run.
                    PosixFiles::unlink(entry.name, directory);
                    removed.append(entry.name);
                } else if (entry.sourcePath) {
                    // A copy cut short under its final name goes; a whole one stays, as after a move.
                    const std::optional<QString> digest = partialCopyDigest(entry.name, directory, *entry.sourcePath);
                    // Nothing came back, so the file is either whole or not a beginning of the
                    // source. It stays, and the entry still counts as settled.
                    if (!digest)
                        continue;
                    // The old record holds no file identity, so the digest just taken is what ties
                    // the removal to this content. The capture name goes into the current run's
                    // record, not into the old one being worked through.
                    safeUnlink(entry.name, directory, std::nullopt, digest, authorization.targetIdentity,
                               recordTarget(authorization));
                    removed.append(entry.name);
                }
            } catch (const FileSystemError &) {
                // One entry that fails does not stop the others; it only keeps the record. A
                // source that can no longer be opened ends here too, because then nobody can tell
                // whether the copy was cut short.
                settled = false;
            } catch (const Error &) {
                settled = false;
            }
        }
        if (settled)
            ArchivePlacementRecord::remove(record.recordPath);
    }
    ArchivePlacementRecord::removeUnfinishedWrites(m_recordFolder, authorization.placementRecordPath);
    return removed;
}

// Gives the copy's digest only if the file is a true beginning of the source. With a source of
// 1000 bytes, a file holding its first 400 gives a digest, while one of 1000 bytes or one that
// differs at byte 10 gives nothing. An empty file beside a source with content counts as a
// beginning.
std::optional<QString> CaseFolderFileOperations::partialCopyDigest(const QString &name, int directory,
                                                                   const QString &sourcePath) const
{
    const FileDescriptor copy = PosixFiles::openForReading(name, directory);
    const FileDescriptor source = PosixFiles::openForReading(sourcePath);
    const FileStatus copyStatus = PosixFiles::status(copy.get());
    const FileStatus sourceStatus = PosixFiles::status(source.get());
    // Equal size is taken as whole, not cut short, so such a file is kept without reading a byte.
    if (copyStatus.kind != FileKind::regular || sourceStatus.kind != FileKind::regular
        || copyStatus.size >= sourceStatus.size)
        return std::nullopt;
    QByteArray copyBytes(bufferSize, Qt::Uninitialized);
    QByteArray sourceBytes(bufferSize, Qt::Uninitialized);
    for (qint64 offset = 0; offset < copyStatus.size;) {
        // Zero bytes before the expected end mean that the copy shrank while it was read. The
        // digest is then taken of what is left, and safeUnlink compares it again before removing
        // anything.
        const qint64 count = PosixFiles::readAt(copy.get(), copyBytes.data(), bufferSize, offset);
        if (count == 0)
            break;
        // The source must deliver as many bytes as the copy did at this offset; a short read
        // counts as a difference.
        if (PosixFiles::readAt(source.get(), sourceBytes.data(), count, offset) != count
            || std::memcmp(copyBytes.constData(), sourceBytes.constData(), size_t(count)) != 0)
            return std::nullopt;
        offset += count;
    }
    return sha256OfDescriptor(copy.get());
}

bool CaseFolderFileOperations::isContained(const QString &child, const QString &parent)
{
    return ArchivePaths::isContained(child, parent);
}

// Refuses a path whose last part is a symbolic link, since the status describes the link itself.
// Links higher up are allowed and show in the resolved path, which is why callers compare that as
// well as the identity.
ArchiveDirectoryMetadata CaseFolderFileOperations::realDirectory(const QString &path) const
{
    const std::optional<FileStatus> status = statusOrNothing(path);
    if (!isRealDirectory(status))
        throw Error(Error::Case::unsafeTarget);
    return {.resolvedPath = ArchivePaths::resolved(path), .identity = status->identity};
}

// Makes the reference that the rest of the run is measured against. It leaves the record path
// empty and both file system flags at true; the archiver and probeTarget fill these in afterwards.
ArchiveTargetAuthorization CaseFolderFileOperations::authorizeTarget(const QString &authorizedRoot,
                                                                     const QString &targetDirectory,
                                                                     const QString &stagingRoot) const
{
    const QString root = ArchivePaths::standardized(authorizedRoot);
    const QString target = ArchivePaths::standardized(targetDirectory);
    const QString staging = ArchivePaths::standardized(stagingRoot);

    const ArchiveDirectoryMetadata rootMetadata = realDirectory(root);

    // The target is not checked through realDirectory, because here a missing path, a symbolic
    // link and a plain file each get an error of their own.
    std::optional<FileStatus> targetStatus;
    try {
        targetStatus = PosixFiles::status(target);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::targetMissing);
    }
    if (!targetStatus)
        throw Error(Error::Case::targetMissing);
    if (targetStatus->kind == FileKind::symbolicLink)
        throw Error(Error::Case::unsafeTarget);
    if (targetStatus->kind != FileKind::directory)
        throw Error(Error::Case::targetIsNotDirectory);
    const QString targetResolved = ArchivePaths::resolved(target);
    const QString stagingResolved = ArchivePaths::resolved(staging);

    // Containment is tested on the paths as written and again with links resolved. With the root
    // /cases and a link /cases/x to /other, the target /cases/x/y lies inside as written but
    // resolves to /other/y, so it is refused. A target inside the staging area is refused as well,
    // since sources and copies would share a place.
    if (!isContained(target, root) || !isContained(targetResolved, rootMetadata.resolvedPath)
        || isContained(target, staging) || isContained(targetResolved, stagingResolved))
        throw Error(Error::Case::unsafeTarget);

    return {.authorizedRoot = root,
            .authorizedRootResolved = rootMetadata.resolvedPath,
            .authorizedRootIdentity = rootMetadata.identity,
            .targetDirectory = target,
            .targetDirectoryResolved = targetResolved,
            .targetIdentity = targetStatus->identity,
            .stagingRoot = staging,
            .stagingRootResolved = stagingResolved};
}

// Reads both folders afresh and compares them with the values fixed at the start. The identity
// shows a folder that was replaced under the same path; the resolved path shows a link further up
// that now leads elsewhere. A difference in either ends the step with unsafeTarget.
void CaseFolderFileOperations::reverifyAuthorization(const ArchiveTargetAuthorization &authorization) const
{
    const ArchiveDirectoryMetadata root = realDirectory(authorization.authorizedRoot);
    const ArchiveDirectoryMetadata target = realDirectory(authorization.targetDirectory);
    if (root.identity != authorization.authorizedRootIdentity || target.identity != authorization.targetIdentity
        || root.resolvedPath != authorization.authorizedRootResolved
        || target.resolvedPath != authorization.targetDirectoryResolved)
        throw Error(Error::Case::unsafeTarget);
    if (!isContained(authorization.targetDirectory, authorization.authorizedRoot)
        || !isContained(target.resolvedPath, root.resolvedPath))
        throw Error(Error::Case::unsafeTarget);
    if (isContained(authorization.targetDirectory, authorization.stagingRoot)
        || isContained(target.resolvedPath, authorization.stagingRootResolved))
        throw Error(Error::Case::unsafeTarget);
}

// Asks the open descriptor, not the path, so it tells whether the folder in hand is the authorized
// one whatever the path names by now.
void CaseFolderFileOperations::verifyDirectoryDescriptor(int directory, const ArchiveFileIdentity &identity) const
{
    FileStatus status;
    try {
        status = PosixFiles::status(directory);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, caseFolderName);
    }
    if (status.kind != FileKind::directory || status.identity != identity)
        throw Error(Error::Case::unsafeTarget);
}

// The path is checked, opened, compared through the descriptor and checked again, so a folder
// exchanged around the open is noticed. Callers then work with names relative to the descriptor,
// which keeps them in this very folder even if its path changes. The caller owns the descriptor.
FileDescriptor CaseFolderFileOperations::openTargetDirectory(const ArchiveTargetAuthorization &authorization) const
{
    reverifyAuthorization(authorization);
    FileDescriptor folder;
    try {
        folder = PosixFiles::openDirectory(authorization.targetDirectory);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::unsafeTarget);
    }
    // The descriptor closes itself if a check below throws.
    verifyDirectoryDescriptor(folder.get(), authorization.targetIdentity);
    reverifyAuthorization(authorization);
    return folder;
}

void CaseFolderFileOperations::checkDestinationParent(const QString &destination,
                                                      const QString &targetDirectory) const
{
    const QString standard = ArchivePaths::standardized(destination);
    if (ArchivePaths::parentOf(standard) != ArchivePaths::standardized(targetDirectory)
        || !ArchivePaths::isPlainName(ArchivePaths::lastComponent(standard)))
        throw Error(Error::Case::unsafeTarget);
}

// A source changed since it was validated is caught here, by its stamp or else by the digest of the bytes
// copied. The copy is on disk before anything goes on.
void CaseFolderFileOperations::copySynchronized(const QString &source, int destination, const QString &filename,
                                                const QString &sha256,
                                                const std::optional<FileChangeStamp> &unchangedStamp) const
{
    // copyBytes returns nothing when the stamp showed the source to be unchanged. value_or then
    // puts in the expected digest, so the comparison passes; a digest that was really computed is
    // compared as it is.
    if (copyBytes(source, destination, filename, unchangedStamp).value_or(sha256) != sha256)
        throw Error(Error::Case::sourceHashMismatch, ArchivePaths::lastComponent(source));
    try {
        PosixFiles::synchronize(destination);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, filename);
    }
}

QString CaseFolderFileOperations::sha256OfDescriptor(int descriptor)
{
    return Sha256::hex(Sha256::ofDescriptor(descriptor));
}

// Opens first and then checks kind and identity on the descriptor, so the file that passes the
// checks is the one that gets hashed, even if the name changes hands meanwhile. An empty identity
// skips that comparison.
QString CaseFolderFileOperations::hashRegularFile(const QString &name, int directory,
                                                  const std::optional<ArchiveFileIdentity> &identity) const
{
    FileDescriptor file;
    try {
        file = PosixFiles::openForReading(name, directory);
    } catch (const FileSystemError &error) {
        // ELOOP is what an open that refuses links reports for a symbolic link under the name.
        if (error.errorNumber() == ELOOP)
            throw Error(Error::Case::unsafeTarget);
        throw Error(Error::Case::copyVerificationFailed, name);
    }
    FileStatus status;
    try {
        status = PosixFiles::status(file.get());
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, name);
    }
    // A pipe or device put under the name since it was looked at is named as what it is, a target
    // file that fails the checks, not as a failed read.
    if (status.kind != FileKind::regular)
        throw Error(Error::Case::unsafeTarget);
    if (identity && status.identity != *identity)
        throw Error(Error::Case::copyVerificationFailed, name);
    return sha256OfDescriptor(file.get());
}

// Returns nothing for a free name and the digest for an existing regular file; everything else
// throws. The name is looked at before and after hashing, and the digest counts only if both looks
// show a regular file and, where identities are kept, the same one.
std::optional<QString> CaseFolderFileOperations::inspectDestination(
    const QString &filename, int directory, const ArchiveTargetAuthorization &authorization) const
{
    verifyDirectoryDescriptor(directory, authorization.targetIdentity);
    std::optional<FileStatus> first;
    try {
        first = PosixFiles::status(filename, directory);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, filename);
    }
    if (!first)
        return std::nullopt;
    // A folder, link or device under the name is not treated as a conflict to step around. It
    // stops the run.
    if (first->kind != FileKind::regular)
        throw Error(Error::Case::unsafeTarget);

    checkpoint(CaseDocumentArchiveCheckpoint::beforeExistingDestinationOpen(filename));
    const std::optional<ArchiveFileIdentity> identity = comparable(authorization, first->identity);
    const QString digest = hashRegularFile(filename, directory, identity);
    checkpoint(CaseDocumentArchiveCheckpoint::afterExistingDestinationHash(filename));

    // Hashing can take a while and the hooks run in between, so the folder is compared again
    // before the name is looked at a second time.
    verifyDirectoryDescriptor(directory, authorization.targetIdentity);
    reverifyAuthorization(authorization);
    std::optional<FileStatus> second;
    try {
        second = PosixFiles::status(filename, directory);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, filename);
    }
    // A file that vanished during the hash is an error, not a free name: the caller would
    // otherwise decide on a state that is still changing.
    if (!second)
        throw Error(Error::Case::copyVerificationFailed, filename);
    if (second->kind != FileKind::regular || (identity && second->identity != *identity))
        throw Error(Error::Case::unsafeTarget);
    return digest;
}

// Confirms a duplicate just before it is reported. Unlike inspectDestination it treats a missing
// file as an error, because the decision already rests on the file being there. It opens its own
// folder descriptor, since the one used for the decision is closed by now.
QString CaseFolderFileOperations::rehashExistingDestination(const QString &destination,
                                                            const ArchiveTargetAuthorization &authorization) const
{
    checkDestinationParent(destination, authorization.targetDirectory);
    const QString name = ArchivePaths::lastComponent(ArchivePaths::standardized(destination));
    const FileDescriptor folder = openTargetDirectory(authorization); // checks the folders before it opens

    const auto regularStatus = [&]() {
        std::optional<FileStatus> status;
        try {
            status = PosixFiles::status(name, folder.get());
        } catch (const FileSystemError &) {
            throw Error(Error::Case::copyVerificationFailed, name);
        }
        if (!status)
            throw Error(Error::Case::copyVerificationFailed, name);
        if (status->kind != FileKind::regular)
            throw Error(Error::Case::unsafeTarget);
        return *status;
    };

    const FileStatus first = regularStatus();
    const std::optional<ArchiveFileIdentity> identity = comparable(authorization, first.identity);
    const QString digest = hashRegularFile(name, folder.get(), identity);
    reverifyAuthorization(authorization);
    verifyDirectoryDescriptor(folder.get(), authorization.targetIdentity);
    const FileStatus again = regularStatus();
    if (identity && again.identity != *identity)
        throw Error(Error::Case::unsafeTarget);
    return digest;
}

// Returns the digest of the bytes copied, or nothing when the stamp made hashing needless. Errors
// about the source carry the source's name; a failure while copying carries the destination's.
std::optional<QString> CaseFolderFileOperations::copyBytes(const QString &source, int destination,
                                                           const QString &filename,
                                                           const std::optional<FileChangeStamp> &unchangedStamp) const
{
    const QString sourceName = ArchivePaths::lastComponent(source);
    FileDescriptor input;
    try {
        input = PosixFiles::openForReading(source);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::unsafeSource, sourceName);
    }
    FileStatus status;
    try {
        status = PosixFiles::status(input.get());
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, filename);
    }
    if (status.kind != FileKind::regular)
        throw Error(Error::Case::sourceIsNotRegularFile, sourceName);
    try {
        // The stamp is read from the descriptor that is about to be copied. If it equals the one
        // kept at validation, the content is what was hashed then. The first test keeps two
        // missing stamps from counting as a match, so an unsettled source is hashed.
        if (unchangedStamp && FileChangeStamp::of(input.get()) == unchangedStamp) {
            PosixFiles::copyAll(input.get(), destination);
            return std::nullopt;
        }
        return Sha256::hex(Sha256::ofCopy(input.get(), destination));
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, filename);
    }
}

// Returns quietly when the name is free. copyIntoDestination calls it before writing, so as not to
// copy for nothing, and again right before the move.
void CaseFolderFileOperations::requireFreeName(const QString &name, int directory) const
{
    std::optional<FileStatus> status;
    try {
        status = PosixFiles::status(name, directory);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, name);
    }
    if (!status)
        return;
    if (status->kind == FileKind::symbolicLink)
        throw Error(Error::Case::unsafeTarget);
    throw Error(Error::Case::destinationBecameOccupied, name);
}

void CaseFolderFileOperations::moveIntoPlace(const QString &temporary, const QString &name, int directory) const
{
    try {
        // The rename itself refuses an existing name, so a file that appears after requireFreeName
        // leads to an error and is not overwritten. No fallback is needed, because folders without
        // such a rename go through placeDirectly.
        PosixFiles::renameExclusive(temporary, name, directory, directory);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == EEXIST)
            throw Error(Error::Case::destinationBecameOccupied, name);
        throw Error(Error::Case::copyVerificationFailed, name);
    }
}

// Writes the source to a temporary file, synchronizes it, moves it to the final name and reads it
// back from there. On failure the file is removed and the step's error thrown, or rollbackFailed
// if it could not be removed. Once it returns, removing the file is up to the run's rollback.
CaseArchiveCreatedFile CaseFolderFileOperations::copyIntoDestination(const QString &source,
                                                                     const QString &destination,
                                                                     const QString &sha256,
                                                                     const ArchiveTargetAuthorization &authorization,
                                                                     int index,
                                                                     const std::optional<FileChangeStamp> &sourceStamp) const
{
    checkDestinationParent(destination, authorization.targetDirectory);
    const QString destinationPath = ArchivePaths::standardized(destination);
    const QString name = ArchivePaths::lastComponent(destinationPath);
    const FileDescriptor folder = openTargetDirectory(authorization); // checks the folders before it opens
    requireFreeName(name, folder.get());
    // Either finding rules out the way below: it needs a rename that refuses to replace, and after
    // the move it recognises its file by identity.
    if (!authorization.renamesWithoutReplacing || !authorization.keepsFileIdentities)
        return placeDirectly(source, destinationPath, sha256, authorization, index, folder.get(), sourceStamp);

    // With three recorded names, index 2 takes the third, while index 3 finds none and gets a
    // fresh name that is recorded just below. A run without a record takes that second way each
    // time.
    const bool recorded = index >= 0 && index < authorization.recordedTemporaryNames.size();
    const QString temporary = recorded ? authorization.recordedTemporaryNames.at(index) : temporaryName();
    try {
        if (!recorded)
            ArchivePlacementRecord::append(recordTarget(authorization), {{.name = temporary}});
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, name);
    }
    FileDescriptor file;
    try {
        file = ExclusiveFile::createForReadWrite(temporary, folder.get(), 0600);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, name);
    }
    // Taken from the descriptor right after creation. It is what lets undo and the check after the
    // move recognise this file under either name.
    ArchiveFileIdentity fileIdentity;
    try {
        fileIdentity = PosixFiles::status(file.get()).identity;
    } catch (const FileSystemError &) {
        // Without its identity the temporary file cannot be proven ours, so it stays.
        throw Error(Error::Case::rollbackFailed, name);
    }

    // Removes what this copy made under `createdName` and throws the step's error, or rollbackFailed
    // when the removal itself failed.
    const auto undo = [&](const QString &createdName, const std::optional<QString> &digest) {
        // Must be called from a catch block, since it picks up the exception being handled. It
        // does so before the nested try, whose handler would have a current exception of its own.
        // It does not return: it throws either that error or rollbackFailed.
        const std::exception_ptr failure = std::current_exception();
        file.reset();
        try {
            safeUnlink(createdName, folder.get(), fileIdentity, digest, authorization.targetIdentity,
                       recordTarget(authorization));
        } catch (...) {
            throw Error(Error::Case::rollbackFailed, name);
        }
        std::rethrow_exception(failure);
    };

    try {
        // The content is on disk before the rename, so the final name does not appear while its
        // bytes could still be lost in a crash.
        copySynchronized(source, file.get(), name, sha256, sourceStamp);
        checkpoint(CaseDocumentArchiveCheckpoint::temporaryCopyCompleted(index, QUrl::fromLocalFile(destinationPath)));
        reverifyAuthorization(authorization);
        verifyDirectoryDescriptor(folder.get(), authorization.targetIdentity);
        requireFreeName(name, folder.get());
        moveIntoPlace(temporary, name, folder.get());
    } catch (...) {
        // The file still has its temporary name and may be incomplete, so no digest is given; its
        // identity alone proves it ours.
        undo(temporary, std::nullopt);
    }

    try {
        checkpoint(CaseDocumentArchiveCheckpoint::finalMoveCompleted(index, QUrl::fromLocalFile(destinationPath)));
        const std::optional<FileStatus> moved = statusOrNothing(name, folder.get());
        // The final name must show the very file that was written. Another identity means that
        // something else took the name after the move.
        if (!moved || moved->kind != FileKind::regular || moved->identity != fileIdentity)
            throw Error(Error::Case::copyVerificationFailed, name);
        reverifyAuthorization(authorization);
        verifyDirectoryDescriptor(folder.get(), authorization.targetIdentity);
        // Reads the bytes back through the final name. This also covers a copy made without
        // hashing, where only the source's stamp had been compared.
        if (hashRegularFile(name, folder.get(), fileIdentity) != sha256)
            throw Error(Error::Case::copyVerificationFailed, name);
        reverifyAuthorization(authorization);
    } catch (...) {
        // From here the file carries its final name, so undo also requires the expected digest. A
        // file whose content has changed since is not removed, and the run ends with
        // rollbackFailed.
        undo(name, sha256);
    }
    // The folder is not synchronized here; synchronizeTargetDirectory does that once for the whole
    // run.
    return createdFile(destinationPath, sha256, authorization, fileIdentity, true);
}

CaseArchiveCreatedFile CaseFolderFileOperations::placeDirectly(const QString &source, const QString &destinationPath,
                                                               const QString &sha256,
                                                               const ArchiveTargetAuthorization &authorization,
                                                               int index, int directory,
                                                               const std::optional<FileChangeStamp> &sourceStamp) const
{
    // No rename here can refuse to replace, so the copy goes straight under its final name, created
    // exclusively: an existing name is never opened. The record names it first, so a run killed while
    // writing leaves a beginning of the source that the next run recognises and removes.
    const QString name = ArchivePaths::lastComponent(destinationPath);
    FileDescriptor file;
    try {
        // The source path in the entry is what marks it as a direct copy. Without it,
        // removeRecordedLeftovers would find neither a random name nor anything to compare with,
        // and would leave a cut-short file in place.
        ArchivePlacementRecord::append(recordTarget(authorization), {{.name = name, .sourcePath = source}});
        file = ExclusiveFile::createForReadWrite(name, directory, 0600);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == EEXIST)
            throw Error(Error::Case::destinationBecameOccupied, name);
        if (error.errorNumber() == ELOOP)
            throw Error(Error::Case::unsafeTarget);
        throw Error(Error::Case::copyVerificationFailed, name);
    }
    ArchiveFileIdentity fileIdentity;
    // Starts as false and turns true only if the probe found identities kept and this file's name
    // agrees with its descriptor. Otherwise the identity below stays empty and the later checks
    // rest on kind and digest.
    bool identityIsStable = false;
    try {
        fileIdentity = PosixFiles::status(file.get()).identity;
        const std::optional<FileStatus> named = PosixFiles::status(name, directory);
        identityIsStable = authorization.keepsFileIdentities && named && named->identity == fileIdentity;
    } catch (const FileSystemError &) {
        // Then the digest alone tells our file apart.
    }
    const std::optional<ArchiveFileIdentity> identity =
        identityIsStable ? std::optional<ArchiveFileIdentity>(fileIdentity) : std::nullopt;

    try {
        // The copy is read back once, through its name, after the folder is synchronised.
        copySynchronized(source, file.get(), name, sha256, sourceStamp);
        checkpoint(CaseDocumentArchiveCheckpoint::temporaryCopyCompleted(index, QUrl::fromLocalFile(destinationPath)));
        reverifyAuthorization(authorization);
        verifyDirectoryDescriptor(directory, authorization.targetIdentity);
        try {
            // The new name is made durable before the file is read back, and for each document
            // separately, unlike the renamed copies.
            PosixFiles::synchronize(directory);
        } catch (const FileSystemError &) {
            throw Error(Error::Case::copyVerificationFailed, name);
        }
        checkpoint(CaseDocumentArchiveCheckpoint::finalMoveCompleted(index, QUrl::fromLocalFile(destinationPath)));
        const std::optional<FileStatus> placed = statusOrNothing(name, directory);
        if (!placed || placed->kind != FileKind::regular || (identity && placed->identity != *identity))
            throw Error(Error::Case::copyVerificationFailed, name);
        reverifyAuthorization(authorization);
        verifyDirectoryDescriptor(directory, authorization.targetIdentity);
        if (hashRegularFile(name, directory, identity) != sha256)
            throw Error(Error::Case::copyVerificationFailed, name);
        reverifyAuthorization(authorization);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // What this run wrote is known by its descriptor: only a file under the name with exactly
        // those bytes is removed.
        QString written;
        try {
            // The copy may have stopped midway, so the expected digest would not fit. The digest
            // of what the descriptor really holds lets safeUnlink recognise even a partial file.
            written = sha256OfDescriptor(file.get());
        } catch (...) {
            throw Error(Error::Case::rollbackFailed, name);
        }
        file.reset();
        try {
            safeUnlink(name, directory, identity, written, authorization.targetIdentity, recordTarget(authorization));
        } catch (...) {
            throw Error(Error::Case::rollbackFailed, name);
        }
        // The original error goes on only when the removal worked, so a caller that sees it can
        // rely on the copy being gone.
        std::rethrow_exception(failure);
    }
    return createdFile(destinationPath, sha256, authorization, fileIdentity, identityIsStable);
}

// Gathers the folders and the file by path and identity, so that rollbackCreatedFile can work
// later without the run's authorization. The file's ids are filled in even when they are unstable;
// fileIdentityIsStable says whether they may be compared.
CaseArchiveCreatedFile CaseFolderFileOperations::createdFile(const QString &destinationPath, const QString &sha256,
                                                             const ArchiveTargetAuthorization &authorization,
                                                             const ArchiveFileIdentity &fileIdentity,
                                                             bool identityIsStable) const
{
    return {.path = destinationPath,
            .sha256 = sha256,
            .authorizedRootPath = authorization.authorizedRoot,
            .authorizedRootResolvedPath = authorization.authorizedRootResolved,
            .authorizedRootDeviceID = authorization.authorizedRootIdentity.device,
            .authorizedRootFileID = authorization.authorizedRootIdentity.inode,
            .parentDirectoryPath = authorization.targetDirectory,
            .parentDirectoryResolvedPath = authorization.targetDirectoryResolved,
            .parentDirectoryDeviceID = authorization.targetIdentity.device,
            .parentDirectoryFileID = authorization.targetIdentity.inode,
            .fileDeviceID = fileIdentity.device,
            .fileID = fileIdentity.inode,
            .fileIdentityIsStable = identityIsStable};
}

// Makes the names of renamed copies durable. The file name serves only to label the error.
void CaseFolderFileOperations::synchronizeTargetDirectory(const ArchiveTargetAuthorization &authorization,
                                                          const QString &filename) const
{
    const FileDescriptor folder = openTargetDirectory(authorization);
    try {
        PosixFiles::synchronize(folder.get());
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, filename);
    }
}

// Removes a file only while it still matches the given identity and digest. It checks the file,
// renames it to a random capture name, checks it again there and unlinks it. If the second check
// fails, the file is moved back. A name that is already free counts as done.
void CaseFolderFileOperations::safeUnlink(const QString &filename, int directory,
                                          const std::optional<ArchiveFileIdentity> &fileIdentity,
                                          const std::optional<QString> &sha256,
                                          const ArchiveFileIdentity &directoryIdentity,
                                          const ArchivePlacementRecord::Target &record) const
{
    // With neither value, any regular file under the name would pass as ours. Q_ASSERT tests this
    // in debug builds only, so callers have to see to it.
    Q_ASSERT(fileIdentity || sha256);
    verifyDirectoryDescriptor(directory, directoryIdentity);
    std::optional<FileStatus> status;
    try {
        status = PosixFiles::status(filename, directory);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, filename);
    }
    if (!status)
        return;
    if (status->kind != FileKind::regular || (fileIdentity && status->identity != *fileIdentity))
        throw Error(Error::Case::rollbackFailed, filename);
    if (sha256 && hashRegularFile(filename, directory, fileIdentity) != *sha256)
        throw Error(Error::Case::rollbackFailed, filename);

    checkpoint(CaseDocumentArchiveCheckpoint::beforeSafeUnlinkCapture(filename));
    // The digest and the hook take time, so the folder is compared again before the first change
    // to it.
    verifyDirectoryDescriptor(directory, directoryIdentity);

    // The file is taken away under a name nobody else uses before it is checked again and removed, so
    // a file put in its place after the checks above is never the one removed.
    const QString capture = captureName();
    try {
        // Recorded before the rename, so a kill after it leaves a capture that a record names. If
        // the record cannot be written, the file has not been touched.
        ArchivePlacementRecord::append(record, {{.name = capture}});
    } catch (const FileSystemError &) {
        throw Error(Error::Case::rollbackFailed, filename);
    }
    try {
        renameWithoutReplacing(filename, capture, directory);
    } catch (const FileSystemError &error) {
        // The file disappeared after the checks, so there is nothing left to remove.
        if (error.errorNumber() == ENOENT)
            return;
        throw Error(Error::Case::rollbackFailed, filename);
    }
    try {
        removeCapture(capture, directory, fileIdentity, sha256);
    } catch (...) {
        // What was captured may belong to somebody else, so it goes back under its own name, and
        // without replacing a file that has taken that name since. The caller gets rollbackFailed
        // in either case.
        try {
            renameWithoutReplacing(capture, filename, directory);
            PosixFiles::synchronize(directory);
        } catch (const FileSystemError &) {
            // The error below is the same whether or not the file could be put back.
        }
        throw Error(Error::Case::rollbackFailed, filename);
    }
    try {
        PosixFiles::synchronize(directory);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::rollbackFailed, filename);
    }
}

// Repeats the checks under the capture name, where no other program is expected to touch the file.
// Its errors may be of either kind; safeUnlink catches them all and moves the file back. The
// unlink comes last, so when a check fails the file is still there to be moved.
void CaseFolderFileOperations::removeCapture(const QString &capture, int directory,
                                             const std::optional<ArchiveFileIdentity> &fileIdentity,
                                             const std::optional<QString> &sha256) const
{
    // Makes the rename durable before the file is judged and removed.
    PosixFiles::synchronize(directory);
    const std::optional<FileStatus> captured = PosixFiles::status(capture, directory);
    if (!captured || captured->kind != FileKind::regular || (fileIdentity && captured->identity != *fileIdentity))
        throw Error(Error::Case::rollbackFailed, capture);
    if (sha256 && hashRegularFile(capture, directory, fileIdentity) != *sha256)
        throw Error(Error::Case::rollbackFailed, capture);
    PosixFiles::unlink(capture, directory);
}

// Does for a rollback what reverifyAuthorization does during a run, but takes the expected values
// from the created file. The staging area plays no part, as its path is not among them.
void CaseFolderFileOperations::checkRecordedFolders(const CaseArchiveCreatedFile &createdFile, const QString &root,
                                                    const QString &parent) const
{
    const ArchiveDirectoryMetadata rootNow = realDirectory(root);
    const ArchiveDirectoryMetadata parentNow = realDirectory(parent);
    const bool matches = rootNow.identity == ArchiveFileIdentity{createdFile.authorizedRootDeviceID,
                                                                 createdFile.authorizedRootFileID}
        && parentNow.identity == ArchiveFileIdentity{createdFile.parentDirectoryDeviceID, createdFile.parentDirectoryFileID}
        && rootNow.resolvedPath == ArchivePaths::standardized(createdFile.authorizedRootResolvedPath)
        && parentNow.resolvedPath == ArchivePaths::standardized(createdFile.parentDirectoryResolvedPath)
        && isContained(parent, root) && isContained(parentNow.resolvedPath, rootNow.resolvedPath);
    if (!matches)
        throw Error(Error::Case::unsafeTarget);
}

// Works from the created file's own data, so it can run long after the archive run has ended. Each
// failure leaves as rollbackFailed, which is the single kind of error that rollbackCreatedFiles
// has to collect.
void CaseFolderFileOperations::rollbackCreatedFile(const CaseArchiveCreatedFile &createdFile) const
{
    const QString filePath = ArchivePaths::standardized(createdFile.path);
    const QString name = ArchivePaths::lastComponent(filePath);
    try {
        const QString parent = ArchivePaths::standardized(createdFile.parentDirectoryPath);
        const QString root = ArchivePaths::standardized(createdFile.authorizedRootPath);
        // The stored path and the stored folder must belong together, because from here on only
        // the name is used, relative to the opened folder.
        if (ArchivePaths::parentOf(filePath) != parent || !ArchivePaths::isPlainName(name))
            throw Error(Error::Case::unsafeTarget);
        checkRecordedFolders(createdFile, root, parent);

        const ArchiveFileIdentity parentIdentity{createdFile.parentDirectoryDeviceID,
                                                 createdFile.parentDirectoryFileID};
        FileDescriptor folder;
        try {
            folder = PosixFiles::openDirectory(parent);
        } catch (const FileSystemError &) {
            throw Error(Error::Case::unsafeTarget);
        }
        verifyDirectoryDescriptor(folder.get(), parentIdentity);
        if (!PosixFiles::status(name, folder.get()))
            return; // already gone: nothing of ours is left to remove
        // Compared a second time now that the folder is open, so an exchange around the open is
        // noticed before anything is removed.
        checkRecordedFolders(createdFile, root, parent);
        std::optional<ArchiveFileIdentity> fileIdentity;
        // Unstable ids would fail the comparison even for an untouched file, so the identity stays
        // empty and the digest alone decides.
        if (createdFile.fileIdentityIsStable)
            fileIdentity = ArchiveFileIdentity{createdFile.fileDeviceID, createdFile.fileID};
        // Each removal gets a record of its own for the capture name, apart from the record of the
        // run that made the file.
        const ArchivePlacementRecord::Target record{.recordPath = newPlacementRecordPath(),
                                                    .folderResolvedPath = createdFile.parentDirectoryResolvedPath,
                                                    .folderIdentity = parentIdentity};
        safeUnlink(name, folder.get(), fileIdentity, createdFile.sha256, parentIdentity, record);
        // Reached only when the removal worked. After a failure the record stays, so that a
        // capture which could not be put back is still named.
        if (!record.recordPath.isEmpty())
            ArchivePlacementRecord::remove(record.recordPath);
    } catch (const Error &error) {
        if (error.errorCase() == Error::Case::rollbackFailed)
            throw;
        throw Error(Error::Case::rollbackFailed, name);
    } catch (...) {
        throw Error(Error::Case::rollbackFailed, name);
    }
}

void CaseFolderFileOperations::rollbackCreatedFiles(const QList<CaseArchiveCreatedFile> &createdFiles) const
{
    std::optional<Error> firstFailure;
    // Goes from the newest file to the oldest and carries on after a failure, so one stubborn file
    // does not keep the others in place. With A, B and C created and both C and A failing, B is
    // still removed and C's error is thrown.
    for (auto createdFile = createdFiles.crbegin(); createdFile != createdFiles.crend(); ++createdFile) {
        try {
            rollbackCreatedFile(*createdFile);
        } catch (const Error &error) {
            if (!firstFailure)
                firstFailure = error;
        }
    }
    if (firstFailure)
        throw *firstFailure;
}
