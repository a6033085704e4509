/*
 * Files PDF bytes in a per-task folder without displacing a different file of the same name. stage
 * checks size, header and file name before it touches the disk, then opens the root and the task
 * folder and works relative to the folder's descriptor. The bytes go to a temporary file, which
 * decideFiling hashes to choose between a free name, a duplicate and a conflict name. The
 * temporary file is then renamed, or dropped for a duplicate. A service error in this last part
 * removes the temporary file and leaves as CourtDownloadError.
 */
#include "SecurePDFStager.h"

#include "documents/CourtLinkPolicy.h"
#include "documents/DocumentFiling.h"
#include "model/CourtDownloadError.h"
#include "model/DocumentFilingDecision.h"
#include "model/DocumentFilingError.h"
#include "model/LocalDataMaintenanceService.h"
#include "model/StagingTemporaryName.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"
#include "platform/pdf/PdfHeader.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {
[[noreturn]] void throwUnsafeTarget()
{
    throw CourtDownloadError(CourtDownloadError::Case::unsafeStorageTarget);
}

// A name that does not exist passes; only a link that is present is refused.
void rejectSymbolicLinkAt(const QString &name, int directory)
{
    const std::optional<FileStatus> status = PosixFiles::status(name, directory);
    if (status && status->kind == FileKind::symbolicLink)
        throwUnsafeTarget();
}

// Opens a folder we just checked; a link swapped in since then is refused by O_NOFOLLOW.
FileDescriptor openCheckedDirectory(const QString &path, int directory)
{
    try {
        return PosixFiles::openDirectory(path, directory);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == ELOOP)
            throwUnsafeTarget();
        throw;
    }
}

// Works on the text alone: "/a/./b/../c" becomes "/a/c", and links are not resolved, so a link at
// the end of the path is still there for the later checks. A relative path is fixed against the
// working directory of this moment.
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// For a duplicate, `fileName` is the file already present, not a new one.
struct DecidedFiling {
    DocumentFilingDecision decision {};
    QString fileName {};       // the name the file ends up under
    QString incomingSHA256 {};
};

// Compares by content, hashing the temporary file as it was written. With "a.pdf" wanted: no such
// entry gives available, an entry with the same digest gives duplicate, and another digest gives
// conflict with a name from DocumentFiling::conflictName.
DecidedFiling decideFiling(int folder, const QString &folderPath, const QString &temporaryName, const QString &wantedName,
                           const QDateTime &receivedAt, const QTimeZone &zone)
{
    const QString incoming = DocumentFiling::sha256(temporaryName, folder);
    const QString wantedPath = folderPath + QLatin1Char('/') + wantedName;
    const std::optional<FileStatus> existing = PosixFiles::status(wantedName, folder);
    if (!existing)
        return {DocumentFilingDecision::available(QUrl::fromLocalFile(wantedPath), incoming), wantedName, incoming};
    // Directories and links are ruled out before the existing entry is opened for hashing.
    if (existing->kind == FileKind::directory)
        throw DocumentFilingError(DocumentFilingError::Case::targetIsDirectory);
    if (existing->kind == FileKind::symbolicLink)
        throwUnsafeTarget();
    const QString existingDigest = DocumentFiling::sha256(wantedName, folder);
    if (existingDigest == incoming)
        return {DocumentFilingDecision::duplicate(QUrl::fromLocalFile(wantedPath), incoming), wantedName, incoming};
    const QString conflictName = DocumentFiling::conflictName(folder, wantedName, receivedAt, zone);
    return {DocumentFilingDecision::conflict(QUrl::fromLocalFile(folderPath + QLatin1Char('/') + conflictName),
                                             incoming, existingDigest),
            conflictName, incoming};
}

// Sets the mode through an open descriptor, so the change applies to the file that was opened even
// if the name is reused meanwhile. For a duplicate it resets the mode of the file already there.
void makePrivate(const QString &name, int folder)
{
    const FileDescriptor file = PosixFiles::openForReading(name, folder);
    PosixFiles::changeMode(file.get(), 0600);
}

// Swallows FileSystemError so that cleanup in a handler does not replace the error being reported.
void removeIgnoringErrors(const QString &name, int folder)
{
    try {
        PosixFiles::unlink(name, folder);
    } catch (const FileSystemError &) {
    }
}
}

SecurePDFStager::SecurePDFStager(std::optional<QString> rootPath, qint64 maximumByteCount)
    : m_rootPath(absoluteClean(rootPath.value_or(defaultRootPath())))
    , m_maximumByteCount(maximumByteCount)
{
}

QString SecurePDFStager::defaultRootPath()
{
    return LocalDataMaintenanceService::defaultApplicationSupportRoot() + QLatin1Char('/')
        + LocalDataMaintenanceService::stagingFolderName();
}

QString SecurePDFStager::taskFolderPath(const QUuid &taskID) const
{
    // The identifier without braces holds only hex digits and hyphens, so it is a single path
    // component; stage relies on this when it takes the folder's name back out of the path.
    return m_rootPath + QLatin1Char('/') + taskID.toString(QUuid::WithoutBraces).toLower();
}

StagedPDFOutcome SecurePDFStager::stage(const QByteArray &data, const QString &filename, const QUuid &taskID,
                                        const QDateTime &receivedAt, const QTimeZone &zone) const
{
    // The limit is inclusive: with the default, 104857600 bytes pass and 104857601 are refused.
    if (data.size() > m_maximumByteCount)
        throw CourtDownloadError(CourtDownloadError::Case::responseTooLarge);
    if (!PdfHeader::isFoundIn(data))
        throw CourtDownloadError(CourtDownloadError::Case::invalidPDF);
    const std::optional<QString> safeName = CourtLinkPolicy::sanitizedPDFFilename(filename);
    if (!safeName)
        throw CourtDownloadError(CourtDownloadError::Case::unsafeFilename);

    // Opened outside the try block: no temporary file exists yet, so there is nothing to clean up.
    const FileDescriptor root = openSecureDirectory(m_rootPath);
    const QString folderPath = taskFolderPath(taskID);
    const FileDescriptor folder = openSecureSubdirectory(root.get(), QFileInfo(folderPath).fileName());
    // Refuses a link under the wanted name before any byte is written; decideFiling looks again
    // later.
    rejectSymbolicLinkAt(*safeName, folder.get());

    const QString temporaryName = StagingTemporaryName::forDownload();
    try {
        {
            const FileDescriptor file = PosixFiles::createExclusive(temporaryName, folder.get(), 0600);
            PosixFiles::writeAll(file.get(), data);
            // Flushed before the rename, so the final name does not come to stand for contents
            // that were never written out. The scope then closes the file before it is hashed and
            // moved.
            PosixFiles::synchronize(file.get());
        }
        const DecidedFiling filing = decideFiling(folder.get(), folderPath, temporaryName, *safeName, receivedAt, zone);
        const bool duplicate = filing.decision.kind == DocumentFilingDecision::Kind::duplicate;
        // A conflict name has not been checked for a link yet, and the wanted name may have
        // changed since the decision.
        rejectSymbolicLinkAt(filing.fileName, folder.get());
        if (!duplicate) {
            // Never replaces: a name taken since the decision fails the move instead.
            PosixFiles::renameNoReplace(temporaryName, filing.fileName, folder.get(), folder.get());
            // The rename changes the folder, which the file's own flush does not cover. A
            // duplicate adds no entry and skips this.
            PosixFiles::synchronize(folder.get());
        }
        makePrivate(filing.fileName, folder.get());
        // Matters for a duplicate, whose temporary file was not moved; after a rename the name is
        // already gone and the failed unlink is ignored.
        removeIgnoringErrors(temporaryName, folder.get());
        return StagedPDFOutcome{
            .document = DeliveryDocument{.id = QUuid::createUuid(),
                                         .name = filing.fileName,
                                         .sha256 = filing.incomingSHA256,
                                         .localPath = folderPath + QLatin1Char('/') + filing.fileName},
            .wasDuplicate = duplicate,
            .byteCount = data.size(),
        };
    } catch (const CourtDownloadError &) {
        // Rethrown as it is to keep its case; the next handler reduces other service errors to a
        // storage error with their message.
        removeIgnoringErrors(temporaryName, folder.get());
        throw;
    } catch (const ServiceError &error) {
        // If the failure came after the rename, the PDF stays under its final name, since only the
        // temporary name is removed.
        removeIgnoringErrors(temporaryName, folder.get());
        throw CourtDownloadError::storage(error.message());
    }
}

FileDescriptor SecurePDFStager::openSecureDirectory(const QString &path)
{
    const std::optional<FileStatus> existing = PosixFiles::status(path);
    if (existing && existing->kind == FileKind::symbolicLink)
        throwUnsafeTarget();
    if (!existing) {
        try {
            SafeFiles::createPrivateDirectory(path);
        } catch (const FileSystemError &error) {
            if (error.errorNumber() == ELOOP)
                throwUnsafeTarget();
            throw;
        }
    }
    FileDescriptor folder = openCheckedDirectory(path, PosixFiles::currentDirectory);
    // Applied to the opened folder rather than the path, and also to a folder that existed before
    // with a wider mode.
    PosixFiles::changeMode(folder.get(), 0700);
    return folder;
}

FileDescriptor SecurePDFStager::openSecureSubdirectory(int parent, const QString &name)
{
    const std::optional<FileStatus> existing = PosixFiles::status(name, parent);
    if (existing && existing->kind == FileKind::symbolicLink)
        throwUnsafeTarget();
    if (!existing) {
        try {
            PosixFiles::makeDirectory(name, parent, 0700);
        } catch (const FileSystemError &error) {
            // Someone else may create the entry between the status call and this one. That is
            // accepted, because the open below still refuses a link or anything that is not a
            // directory.
            if (error.errorNumber() != EEXIST)
                throw;
        }
    }
    FileDescriptor folder = openCheckedDirectory(name, parent);
    PosixFiles::changeMode(folder.get(), 0700);
    return folder;
}

void SecurePDFStager::ensureSecureDirectory(const QString &path)
{
    // The returned descriptor is dropped at once; what remains is the folder and its mode.
    openSecureDirectory(absoluteClean(path));
}

void SecurePDFStager::rejectSymbolicLink(const QString &path)
{
    const std::optional<FileStatus> status = PosixFiles::status(path);
    // An absent item comes back as an empty status, so the error is built by hand here, unlike in
    // rejectSymbolicLinkAt, which lets absence pass.
    if (!status)
        throw FileSystemError(QStringLiteral("fstatat"), ENOENT, path);
    if (status->kind == FileKind::symbolicLink)
        throwUnsafeTarget();
}

void SecurePDFStager::removeItemIgnoringErrors(const QString &path)
{
    const std::optional<FileStatus> status = PosixFiles::status(path);
    if (!status)
        return;
    // The status describes a link itself, so a link to a folder goes to unlink below and the
    // folder it points to keeps its contents.
    if (status->kind == FileKind::directory) {
        QDir(path).removeRecursively();
        return;
    }
    try {
        PosixFiles::unlink(path);
    } catch (const FileSystemError &) {
    }
}
