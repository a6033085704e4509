/*
 * Finds the staged PDFs that belong to a completed task and pairs them with the documents that
 * were filed. The expectations are checked first, then the staging folders, then each file, so
 * nothing is hashed for a task that fails earlier. Files come from the task's recorded source list
 * or, without one, from listing its staging folder, and both ways go through the same validation
 * before matching. File system errors met on the way are turned into ArchiveSourceResolutionError.
 */
#include "ArchiveSourceResolver.h"

#include "archive/ArchivePaths.h"
#include "archive/CaseFolderFileOperations.h"
#include "documents/CourtLinkPolicy.h"
#include "documents/SecurePDFStager.h"
#include "model/ArchiveSourceResolutionError.h"
#include "platform/files/DirectoryTree.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/pdf/PdfHeader.h"

#include <algorithm>

namespace {
using Error = ArchiveSourceResolutionError;

// The length of a UUID written without braces: 32 hexadecimal digits and 4 hyphens.
constexpr qsizetype taskFolderNameLength = 36;
}

// Standardized once here because checkFolders() compares this text with a standardized parent
// path; a trailing slash would make them differ.
ArchiveSourceResolver::ArchiveSourceResolver(std::optional<QString> stagingRootPath)
    : m_stagingRootPath(ArchivePaths::standardized(stagingRootPath.value_or(SecurePDFStager::defaultRootPath())))
{
}

bool ArchiveSourceResolver::isValidDigest(const std::optional<QString> &digest)
{
    // Callers rely on this refusal: they dereference the digest right after a successful check.
    if (!digest)
        return false;
    const QString lower = digest->toLower();
    return lower.size() == 64 && std::all_of(lower.begin(), lower.end(), [](QChar character) {
               return (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
                   || (character >= QLatin1Char('a') && character <= QLatin1Char('f'));
           });
}

QList<DeliveryDocument> ArchiveSourceResolver::resolveSources(const DeliveryTask &task) const
{
    if (task.status != DeliveryTaskStatus::completed)
        throw Error(Error::Case::taskIsNotArchived);
    // A filedDocuments list that is present but empty is not replaced by the task's documents; it
    // ends in emptyExpectedDocuments.
    const QList<DeliveryDocument> &expected = task.filedDocuments ? *task.filedDocuments : task.documents;
    if (expected.isEmpty())
        throw Error(Error::Case::emptyExpectedDocuments);

    QList<ValidatedExpectation> expectations;
    for (const DeliveryDocument &document : expected) {
        // A name the sanitizer would alter is refused rather than corrected.
        if (CourtLinkPolicy::sanitizedPDFFilename(document.name) != document.name)
            throw Error(Error::Case::invalidExpectedFilename, document.name);
        if (!isValidDigest(document.sha256))
            throw Error(Error::Case::invalidExpectedHash, document.name);
        expectations.append({.id = document.id, .name = document.name, .sha256 = document.sha256->toLower()});
    }

    const QString taskStaging = taskStagingPath(task);
    // Must come before any file is touched, since the later checks compare paths with this folder
    // or list it.
    checkFolders(taskStaging);

    QList<ValidatedSource> sources;
    // An empty recorded list is treated like an absent one and leads to listing the folder.
    if (task.archiveSourceDocuments && !task.archiveSourceDocuments->isEmpty()) {
        for (const DeliveryDocument &document : *task.archiveSourceDocuments) {
            if (!document.localPath)
                throw Error(Error::Case::sourcePathMissing, document.name);
            if (!isValidDigest(document.sha256))
                throw Error(Error::Case::invalidSourceHash, document.name);
            const QString path = ArchivePaths::standardized(*document.localPath);
            // Standardizing has already collapsed "..", so "<task folder>/../x.pdf" has the
            // staging root as its parent and is refused. A file in a subfolder is refused as well.
            if (ArchivePaths::parentOf(path) != taskStaging)
                throw Error(Error::Case::sourceOutsideTaskStaging, document.name);
            sources.append(validateStagedPDF(path, document.id, document.name, document.sha256->toLower()));
        }
        // Only the recorded list must agree in number. A listed folder may hold further valid
        // PDFs, which stay unmatched, and too few files show up later as sourceNotFound.
        if (sources.size() != expectations.size())
            throw Error::sourceCountMismatch(int(expectations.size()), int(sources.size()));
    } else {
        sources = listedSources(taskStaging);
    }
    return matchExpectations(expectations, sources);
}

// A quick look at file kinds only: no content is read and no digest computed, so resolveSources()
// may still throw after this returned true. With no recorded sources the existing task folder is
// enough.
bool ArchiveSourceResolver::hasStagedSources(const DeliveryTask &task) const
{
    // A failed look counts as nothing there, so the caller gets false instead of an exception.
    const auto kindOf = [](const QString &path) -> std::optional<FileKind> {
        try {
            if (const std::optional<FileStatus> status = PosixFiles::status(path))
                return status->kind;
        } catch (const FileSystemError &) {
        }
        return std::nullopt;
    };
    if (kindOf(taskStagingPath(task)) != FileKind::directory)
        return false;
    const QList<DeliveryDocument> sources = task.archiveSourceDocuments.value_or(QList<DeliveryDocument>());
    return std::all_of(sources.cbegin(), sources.cend(), [&](const DeliveryDocument &document) {
        return document.localPath && kindOf(*document.localPath) == FileKind::regular;
    });
}

QString ArchiveSourceResolver::taskStagingPath(const DeliveryTask &task) const
{
    return ArchivePaths::standardized(m_stagingRootPath + QLatin1Char('/')
                                      + task.id.toString(QUuid::WithoutBraces).toLower());
}

void ArchiveSourceResolver::checkFolders(const QString &taskStaging) const
{
    std::optional<FileStatus> root;
    try {
        // The look does not follow links, so a symbolic link in place of the root has the wrong
        // kind and is refused, even if it leads to a folder.
        root = PosixFiles::status(m_stagingRootPath);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::unsafeStagingRoot);
    }
    if (!root || root->kind != FileKind::directory)
        throw Error(Error::Case::unsafeStagingRoot);

    std::optional<FileStatus> folder;
    try {
        folder = PosixFiles::status(taskStaging);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::taskStagingDirectoryMissing);
    }
    if (!folder)
        throw Error(Error::Case::taskStagingDirectoryMissing);
    // The folder must sit directly below the root under a name of full UUID length.
    if (folder->kind != FileKind::directory || ArchivePaths::parentOf(taskStaging) != m_stagingRootPath
        || ArchivePaths::lastComponent(taskStaging).size() != taskFolderNameLength)
        throw Error(Error::Case::unsafeTaskStagingDirectory);
}

QList<ArchiveSourceResolver::ValidatedSource> ArchiveSourceResolver::listedSources(const QString &taskStaging)
{
    QStringList names;
    try {
        const FileDescriptor folder = PosixFiles::openDirectory(taskStaging);
        for (const DirectoryEntry &entry : DirectoryTree::entries(folder.get()))
            names.append(entry.name);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::stagingDirectoryUnreadable);
    }
    // Directory order depends on the file system. Sorting makes the first file to fail, and with
    // it the error reported, the same on each run.
    std::sort(names.begin(), names.end());
    QList<ValidatedSource> sources;
    // Nothing is recorded about a listed file, so it gets no id and no digest to compare; matching
    // later relies on the digest computed now. One entry that fails validation ends the whole
    // listing.
    for (const QString &name : std::as_const(names))
        sources.append(validateStagedPDF(taskStaging + QLatin1Char('/') + name, std::nullopt, name, std::nullopt));
    return sources;
}

// Looks at the path without following links, then opens it and makes the remaining checks on the
// open descriptor, so kind, size, header and digest all concern one file even if the path is
// replaced meanwhile. An expected digest must arrive in lower case, as resolveSources() passes it.
ArchiveSourceResolver::ValidatedSource ArchiveSourceResolver::validateStagedPDF(
    const QString &path, const std::optional<QUuid> &id, const QString &name,
    const std::optional<QString> &expectedDigest)
{
    if (ArchivePaths::lastComponent(path) != name || CourtLinkPolicy::sanitizedPDFFilename(name) != name)
        throw Error(Error::Case::unsafeSource, name);
    std::optional<FileStatus> linkStatus;
    try {
        linkStatus = PosixFiles::status(path);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::sourceMissing, name);
    }
    if (!linkStatus)
        throw Error(Error::Case::sourceMissing, name);
    if (linkStatus->kind == FileKind::symbolicLink)
        throw Error(Error::Case::unsafeSource, name);

    FileDescriptor file;
    FileStatus status;
    try {
        file = PosixFiles::openForReading(path);
        status = PosixFiles::status(file.get());
    } catch (const FileSystemError &) {
        throw Error(Error::Case::unsafeSource, name);
    }
    // Replaced between the look and the open: not the file that was looked at.
    if (status.identity != linkStatus->identity)
        throw Error(Error::Case::unsafeSource, name);
    if (status.kind != FileKind::regular)
        throw Error(Error::Case::sourceIsNotRegularFile, name);
    // The limit itself is allowed: 104857600 bytes pass, 104857601 do not. Checked before the
    // content is hashed.
    if (status.size > maximumByteCount)
        throw Error(Error::Case::sourceTooLarge, name);

    QString digest;
    try {
        if (!PdfHeader::isFoundAtStartOf(file.get()))
            throw Error(Error::Case::sourceIsNotPDF, name);
        digest = CaseFolderFileOperations::sha256OfDescriptor(file.get());
    } catch (const FileSystemError &) {
        throw Error(Error::Case::unsafeSource, name);
    }
    if (expectedDigest && digest != *expectedDigest)
        throw Error(Error::Case::sourceHashMismatch, name);
    return {.id = id, .name = name, .sha256 = digest, .localPath = path};
}

// Works on its own copy of the sources and removes each one it pairs, so a staged file serves one
// expectation at most. The order of expectations therefore matters. Take a.pdf and c.pdf with the
// same digest and no ids: expecting a.pdf then b.pdf pairs both, as c.pdf is the only one left for
// b.pdf. Expecting b.pdf first throws ambiguousSource, since two candidates remain and neither has
// its name.
QList<DeliveryDocument> ArchiveSourceResolver::matchExpectations(const QList<ValidatedExpectation> &expectations,
                                                                 QList<ValidatedSource> sources)
{
    QList<DeliveryDocument> documents;
    for (const ValidatedExpectation &expectation : expectations) {
        qsizetype taken = -1;
        for (qsizetype index = 0; index < sources.size() && taken < 0; ++index) {
            // An absent id never equals an expectation's id, so listed files are always paired by
            // the fallback below.
            if (sources.at(index).id == expectation.id && sources.at(index).sha256 == expectation.sha256)
                taken = index;
        }
        if (taken < 0) {
            QList<qsizetype> candidates;
            QList<qsizetype> named;
            for (qsizetype index = 0; index < sources.size(); ++index) {
                if (sources.at(index).sha256 != expectation.sha256)
                    continue;
                candidates.append(index);
                if (sources.at(index).name == expectation.name)
                    named.append(index);
            }
            if (candidates.isEmpty())
                throw Error(Error::Case::sourceNotFound, expectation.name);
            // Two files of the same name and digest are as ambiguous as several candidates with
            // none of that name; neither case is settled by picking the first.
            if (named.size() == 1)
                taken = named.first();
            else if (named.isEmpty() && candidates.size() == 1)
                taken = candidates.first();
            else
                throw Error(Error::Case::ambiguousSource, expectation.name);
        }
        const ValidatedSource source = sources.takeAt(taken);
        // The id comes from the archived document, but name and path come from the staged file, so
        // the name may differ from the expected one.
        documents.append(DeliveryDocument{.id = expectation.id,
                                          .name = source.name,
                                          .sha256 = source.sha256,
                                          .localPath = source.localPath});
    }
    return documents;
}
