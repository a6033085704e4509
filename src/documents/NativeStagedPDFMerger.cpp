/*
 * Merges the staged PDFs of one task into a single file in that task's folder. The public call
 * hands the work to the executor, where each source is read, hashed and parsed before its bytes
 * reach the page merger. The result goes to a temporary file, is read back and checked, and is
 * then either dropped in favour of an identical earlier output or renamed to its final name and
 * checked again. File steps work relative to one open folder descriptor, and a file's identity,
 * taken when it is read back, ties the later steps to that same file. A cache keyed by a
 * fingerprint of source names and digests lets a repeated merge skip the page copy.
 */
#include "NativeStagedPDFMerger.h"

#include "documents/CourtLinkPolicy.h"
#include "documents/DocumentFiling.h"
#include "documents/SecurePDFStager.h"
#include "documents/StagedPDFMergeError.h"
#include "model/StagingTemporaryName.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfHeader.h"
#include "platform/pdf/PdfPageMerger.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <exception>

namespace {
using Case = StagedPDFMergeError::Case;

// Bytes asked for in one read, 1 MiB, which is also the size of the buffer that the snapshot
// reader fills.
constexpr qint64 chunkSize = 1048576;

StagedPDFMergeError error(Case errorCase)
{
    return StagedPDFMergeError(errorCase);
}

// Works on the text alone, so links are not resolved. "/root/id/../x/a.pdf" becomes
// "/root/x/a.pdf", whose parent then no longer equals "/root/id".
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString parentOf(const QString &cleanPath)
{
    return QFileInfo(cleanPath).path();
}

// Bytes and status come from the same descriptor, so the identity in the status belongs to the
// file that supplied the bytes.
struct RegularFileSnapshot {
    QByteArray data {};
    FileStatus status {}; // taken after the last read
};

// A source that passed every check. The digest is the one computed from the bytes here, not the
// recorded text, so its spelling does not depend on the record.
struct ValidatedSource {
    QString path {};
    QString name {};
    QByteArray data {};
    QString sha256 {};
    int pageCount = 0;
};

// The name's status without following a final link; a failed lstat other than "nothing there" counts
// as the given error.
std::optional<FileStatus> statusOr(const QString &name, int folder, const StagedPDFMergeError &failure)
{
    try {
        return PosixFiles::status(name, folder);
    } catch (const FileSystemError &) {
        throw failure;
    }
}

// Reads a whole regular file inside the folder through one descriptor that never follows a link, and
// checks afterwards that the name still holds the file that was read.
RegularFileSnapshot readRegularFileSnapshot(int folder, const QString &name, qint64 limit,
                                            const StagedPDFMergeError &unsafe,
                                            const std::optional<StagedPDFMergeError> &missing,
                                            const StagedPDFMergeError &tooLarge,
                                            const std::function<void()> &opened = {})
{
    // Checked before opening: opening a FIFO for reading would block the merger.
    const std::optional<FileStatus> named = statusOr(name, folder, unsafe);
    // Callers that expect the file to be there pass no error for a missing one, and then a
    // vanished name counts as unsafe.
    if (!named && missing)
        throw *missing;
    if (!named || named->kind != FileKind::regular)
        throw unsafe;

    FileDescriptor file;
    try {
        file = PosixFiles::openForReading(name, folder);
    } catch (const FileSystemError &failure) {
        // The name can disappear between the status check and the open, which is reported just
        // like a name that was absent from the start.
        if (failure.errorNumber() == ENOENT && missing)
            throw *missing;
        throw unsafe;
    }
    FileStatus status;
    try {
        status = PosixFiles::status(file.get());
    } catch (const FileSystemError &) {
        throw unsafe;
    }
    // The open goes by name again, so it may reach another file than the one checked above.
    // Comparing identities ties the descriptor to that first status.
    if (status.kind != FileKind::regular || status.identity != named->identity)
        throw unsafe;
    // Refuses by size before memory is reserved. This is the size at opening; the loop below
    // checks again because the file can still grow.
    if (status.size < 0 || status.size > limit)
        throw tooLarge;
    // Runs after the descriptor is checked and before the first byte is read. An exception from it
    // ends the read and goes on to the caller unchanged.
    if (opened)
        opened();

    QByteArray data;
    data.reserve(qsizetype(status.size));
    QByteArray chunk(qsizetype(chunkSize), Qt::Uninitialized);
    for (;;) {
        qint64 count = 0;
        try {
            // The offset is the number of bytes held so far, so a short read is simply continued.
            // A file of 2.5 MiB can arrive as 1, 1 and 0.5 MiB, and a further read returning 0
            // ends the loop.
            count = PosixFiles::readAt(file.get(), chunk.data(), chunkSize, data.size());
        } catch (const FileSystemError &) {
            throw unsafe;
        }
        if (count == 0)
            break;
        // Tested before appending, so the data held stays within the limit. A file of exactly the
        // limit passes, and one that has grown a byte beyond it fails.
        if (data.size() + count > limit)
            throw tooLarge;
        data.append(chunk.constData(), qsizetype(count));
    }

    FileStatus last;
    try {
        last = PosixFiles::status(file.get());
    } catch (const FileSystemError &) {
        throw unsafe;
    }
    // Another file renamed over the name during the read would leave the descriptor on the old
    // one, so both the descriptor and the name are compared with the status taken before reading.
    const std::optional<FileStatus> stillNamed = statusOr(name, folder, unsafe);
    if (last.kind != FileKind::regular || last.identity != status.identity || !stillNamed
        || stillNamed->kind != FileKind::regular || stillNamed->identity != status.identity)
        throw unsafe;
    return {std::move(data), last};
}

QString sha256Hex(const QByteArray &data)
{
    return Sha256::hex(Sha256::ofBytes(data));
}

// The data is an unlocked PDF with exactly the expected number of pages.
bool isPDFWithPages(const QByteArray &data, int expectedPageCount)
{
    // The order of the tests matters: there may be no document at all, and a locked one is refused
    // before its pages are counted.
    const std::unique_ptr<PdfDocument> document = PdfDocument::openData(data);
    return document && !document->isLocked() && document->pageCount() == expectedPageCount;
}

void verifyPDFData(const QByteArray &data, int expectedPageCount)
{
    if (!isPDFWithPages(data, expectedPageCount))
        throw error(Case::outputVerificationFailed);
}

// Used around the rename, which goes by name: before it, to make sure that the name still leads to
// our file, and after it, to make sure that this file is what arrived.
void requireRegularFile(int folder, const QString &name, const FileIdentity &identity,
                        const StagedPDFMergeError &failure)
{
    const std::optional<FileStatus> status = statusOr(name, folder, failure);
    if (!status || status->kind != FileKind::regular || status->identity != identity)
        throw failure;
}

// Called while another failure is being handled. An exception leaving here would take the place of
// the one the caller needs to see.
void unlinkIgnoringErrors(int folder, const QString &name)
{
    try {
        PosixFiles::unlink(name, folder);
    } catch (const FileSystemError &) {
    }
}

// Removes the name while it still holds our file, or when a link took its place; anything else stays.
void removeTemporaryIfOwned(int folder, const QString &name, const FileIdentity &identity)
{
    try {
        const std::optional<FileStatus> status = PosixFiles::status(name, folder);
        // A link is not compared by identity, since unlinking removes the link itself and leaves
        // its target alone.
        if (status
            && (status->kind == FileKind::symbolicLink
                || (status->kind == FileKind::regular && status->identity == identity)))
            unlinkIgnoringErrors(folder, name);
    } catch (const FileSystemError &) {
    }
}

// For the time before the identity of the temporary file is known, so it can go by kind alone.
// Directories, FIFOs and the like stay.
void removeRegularFileOrLink(int folder, const QString &name)
{
    try {
        const std::optional<FileStatus> status = PosixFiles::status(name, folder);
        if (status && (status->kind == FileKind::symbolicLink || status->kind == FileKind::regular))
            unlinkIgnoringErrors(folder, name);
    } catch (const FileSystemError &) {
    }
}

// Runs a step; when it fails, cleans up first and lets the failure go on.
template<typename Step, typename Cleanup>
auto withCleanup(Step step, Cleanup cleanup)
{
    // Catches everything, so exceptions thrown by the checkpoint hook are cleaned up after as
    // well. The cleanup must not throw, or its exception would replace the original. It does not
    // run on success.
    try {
        return step();
    } catch (...) {
        cleanup();
        throw;
    }
}

// Opens the task folder without following a link in the root's or the folder's own name; every later
// step works relative to it.
FileDescriptor openTaskFolder(const QString &root, const QString &folderName)
{
    try {
        // The root's descriptor is needed just for the second open; the folder's descriptor stays
        // usable without it.
        const FileDescriptor rootFolder = PosixFiles::openDirectory(root);
        return PosixFiles::openDirectory(folderName, rootFolder.get());
    } catch (const FileSystemError &) {
        throw error(Case::unsafeStagingRoot);
    }
}

// The digest is compared before the header check and the parser, so those see just the bytes that
// were recorded for this document. The errors carry the document's name so the caller can tell
// which source failed.
ValidatedSource validatedSource(const DeliveryDocument &document, int folder, const QString &folderPath,
                                qint64 limit, const std::function<void(const QString &)> &opened)
{
    const auto failure = [&](Case errorCase) { return StagedPDFMergeError::forDocument(errorCase, document.name); };
    if (!document.localPath)
        throw failure(Case::sourcePathMissing);
    const QString path = cleanAbsolute(*document.localPath);
    // The file is read later by its bare name inside the open folder, so it must be a direct child
    // for path and name to mean the same file. "/root/id/sub/a.pdf" has the parent "/root/id/sub"
    // and is refused.
    if (parentOf(path) != folderPath)
        throw failure(Case::sourceOutsideTaskStaging);
    // This test follows links: a link to nothing is reported as missing, while a link to an
    // existing file gets past here and is refused as unsafe by the snapshot reader.
    if (!QFileInfo::exists(path))
        throw failure(Case::sourceMissing);
    if (!document.sha256 || document.sha256->isEmpty())
        throw failure(Case::sourceHashMissing);

    const RegularFileSnapshot snapshot =
        readRegularFileSnapshot(folder, QFileInfo(path).fileName(), limit, failure(Case::unsafeSource),
                                failure(Case::sourceMissing), failure(Case::sourceTooLarge), [&] { opened(path); });
    const QString digest = sha256Hex(snapshot.data);
    // Hex digits may be recorded in either case, so the comparison ignores it.
    if (document.sha256->compare(digest, Qt::CaseInsensitive) != 0)
        throw failure(Case::sourceHashMismatch);
    // The rule every reader keeps, though poppler alone would read past a missing header.
    if (!PdfHeader::isFoundIn(snapshot.data))
        throw failure(Case::sourceIsNotPDF);
    const std::unique_ptr<PdfDocument> pdf = PdfDocument::openData(snapshot.data);
    // A source without pages is refused too, so each accepted source adds at least one page to the
    // expected total.
    if (!pdf || pdf->isLocked() || pdf->pageCount() <= 0)
        throw failure(Case::sourceIsNotPDF);
    return {path, document.name, snapshot.data, digest, pdf->pageCount()};
}

// Every page of every source, in order, with exactly the Creator and the Subject naming the sources. The
// merger keeps the sources' bytes it needs until it is written.
void mergePages(PdfPageMerger &pages, const QList<ValidatedSource> &sources, int expectedPageCount,
                const QString &fingerprint)
{
    for (const ValidatedSource &source : sources) {
        if (!pages.appendPages(source.data))
            throw StagedPDFMergeError::forDocument(Case::sourceIsNotPDF, source.name);
    }
    // Sources of 3 and 2 pages must give 5 here. The same total is checked again on the file read
    // back from disk.
    if (pages.pageCount() != expectedPageCount || expectedPageCount <= 0)
        throw error(Case::outputVerificationFailed);
    // With the fingerprint inside the file, the output's bytes depend on the sources' names and
    // order as well as their pages. Finding an earlier output by digest relies on the merger
    // writing equal bytes for equal input.
    pages.setCreatorAndSubject(QStringLiteral("泰萨伦"), QStringLiteral("泰萨伦合并来源:") + fingerprint);
}

// Earlier merged files of this folder: visible PDFs named by the stem, alone or followed by a hyphen.
QStringList managedOutputCandidates(const QString &folderPath)
{
    const QString stem = NativeStagedPDFMerger::outputStem();
    QStringList candidates;
    // Hidden entries are left out because the filter does not ask for them. Special files and
    // broken links can be listed, but the snapshot reader turns them down. Sorting by name makes
    // the first match predictable.
    const QStringList names =
        QDir(folderPath).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QFileInfo file(name);
        // The base name runs up to the last dot. With the stem "已下载文件合并", "已下载文件合并-2.pdf" is a
        // candidate, while "已下载文件合并2.pdf" and "已下载文件合并.a.pdf" are not.
        const QString base = file.completeBaseName();
        if (file.suffix().toLower() == QLatin1String("pdf")
            && (base == stem || base.startsWith(stem + QLatin1Char('-'))))
            candidates.append(name);
    }
    return candidates;
}

// The first earlier merged file with the same bytes and page count; unreadable candidates are skipped.
std::optional<QString> existingManagedOutput(int folder, const QString &folderPath, const QString &sha256,
                                             int expectedPageCount, qint64 limit)
{
    // One error serves for missing, unsafe and too large alike, since the catch below just moves
    // on to the next candidate.
    const StagedPDFMergeError skipped = error(Case::unsafeOutput);
    for (const QString &name : managedOutputCandidates(folderPath)) {
        try {
            const RegularFileSnapshot snapshot = readRegularFileSnapshot(folder, name, limit, skipped, skipped, skipped);
            // The digest is compared first, so a candidate with other bytes is not parsed at all.
            if (sha256Hex(snapshot.data) == sha256 && isPDFWithPages(snapshot.data, expectedPageCount))
                return folderPath + QLatin1Char('/') + name;
        } catch (const StagedPDFMergeError &) {
        }
    }
    return std::nullopt;
}

// "已下载文件合并.pdf" when free; otherwise the stem, the stamp and from the second try a counter.
QString availableOutputName(int folder, const QDateTime &now, const QTimeZone &zone)
{
    const QString stem = NativeStagedPDFMerger::outputStem();
    const QString first = stem + QStringLiteral(".pdf");
    // The status does not follow links, so a link to nothing still counts as a taken name. The
    // name is chosen here but not reserved; the rename that replaces nothing has the last word.
    const std::optional<FileStatus> existing = PosixFiles::status(first, folder);
    if (!existing)
        return first;
    // A directory, link or other special entry under the plain name ends the merge instead of
    // leading to a stamped name.
    if (existing->kind != FileKind::regular)
        throw error(Case::unsafeOutput);
    const QString stamp = QLatin1Char('-') + DocumentFiling::conflictStamp(now, zone);
    for (qint64 counter = 1;; ++counter) {
        // The first try carries the stamp alone, the second adds "-2", the third "-3", until a
        // name is free.
        const QString suffix = counter >= 2 ? stamp + QLatin1Char('-') + QString::number(counter) : stamp;
        const QString candidate = CourtLinkPolicy::nameWithSuffix(first, suffix);
        if (!PosixFiles::status(candidate, folder))
            return candidate;
    }
}
}

NativeStagedPDFMerger::NativeStagedPDFMerger(std::optional<QString> stagingRootPath, CheckpointHook checkpointHook)
    : NativeStagedPDFMerger(std::move(stagingRootPath), std::move(checkpointHook), Limits())
{
}

// The root is cleaned once because folder paths are joined onto it and compared as text with
// cleaned parents. Left as "/staging/", it would give "/staging//id", which does not equal
// "/staging/id", and every source would be refused.
NativeStagedPDFMerger::NativeStagedPDFMerger(std::optional<QString> stagingRootPath, CheckpointHook checkpointHook,
                                             Limits limits)
    : m_stagingRootPath(cleanAbsolute(stagingRootPath.value_or(SecurePDFStager::defaultRootPath())))
    , m_checkpointHook(std::move(checkpointHook))
    , m_limits(limits)
{
}

QCoro::Task<StagedPDFMergeResult> NativeStagedPDFMerger::mergeStagedPDFs(QUuid taskID, QList<DeliveryDocument> documents,
                                                                         QDateTime now, QTimeZone calendarZone)
{
    // The closure owns its arguments because it runs on the executor's thread. Running merges one
    // after another there is what lets the cache do without a lock.
    return m_executor.run([this, taskID, documents = std::move(documents), now, zone = std::move(calendarZone)] {
        return mergeBlocking(taskID, documents, now, zone);
    });
}

// Both lists must have the same length and order, as each name is paired with the digest at its
// index.
QString NativeStagedPDFMerger::sourceFingerprint(const QStringList &names, const QStringList &sha256Digests)
{
    Q_ASSERT(names.size() == sha256Digests.size());
    QByteArray text;
    for (qsizetype index = 0; index < names.size(); ++index) {
        const QByteArray name = names.at(index).toUtf8();
        // The length counts UTF-8 bytes, not characters: "传票.pdf" takes 3 + 3 + 4 and is written
        // as "10:传票.pdf". It marks where a name ends even if the name contains a line break.
        text += QByteArray::number(name.size()) + ':' + name + '\n';
        text += sha256Digests.at(index).toLower().toLatin1() + '\n';
    }
    return sha256Hex(text);
}

// The hook runs synchronously in the middle of the merge, so what it does to the folder is seen by
// the next step.
void NativeStagedPDFMerger::checkpoint(const StagedPDFMergeCheckpoint &point) const
{
    if (m_checkpointHook)
        m_checkpointHook(point);
}

StagedPDFMergeResult NativeStagedPDFMerger::mergeBlocking(const QUuid &taskID, const QList<DeliveryDocument> &documents,
                                                          const QDateTime &now, const QTimeZone &zone)
{
    // Whatever else fails inside (the file system, the hook) reaches the caller as storage.
    try {
        // Errors that already have a merge case pass through unchanged; keep their clause first so
        // that the wider ones below do not turn them into storage errors.
        return merge(taskID, documents, now, zone);
    } catch (const StagedPDFMergeError &) {
        throw;
    } catch (const ServiceError &failure) {
        throw StagedPDFMergeError::storage(failure.message());
    } catch (const std::exception &failure) {
        throw StagedPDFMergeError::storage(QString::fromLocal8Bit(failure.what()));
    }
}

// The order is validate, look in the cache, write, verify, look for an equal file, rename, verify
// again. A failure before the rename removes the temporary name, one after it the final name, and
// the cache is filled last.
StagedPDFMergeResult NativeStagedPDFMerger::merge(const QUuid &taskID, const QList<DeliveryDocument> &documents,
                                                  const QDateTime &now, const QTimeZone &zone)
{
    if (documents.size() < 2)
        throw StagedPDFMergeError::insufficientSourcePDFs(int(documents.size()));

    const QString folderName = taskID.toString(QUuid::WithoutBraces).toLower();
    const QString folderPath = m_stagingRootPath + QLatin1Char('/') + folderName;
    // Must stay alive to the end of the method, because the plain number taken from it below is
    // used by every later file step.
    const FileDescriptor folderDescriptor = openTaskFolder(m_stagingRootPath, folderName);
    const int folder = folderDescriptor.get();

    QList<ValidatedSource> sources;
    QSet<QString> usedPaths;
    QStringList names;
    QStringList digests;
    qint64 totalBytes = 0;
    int expectedPageCount = 0;
    const auto sourceOpened = [this](const QString &path) {
        checkpoint({.kind = StagedPDFMergeCheckpoint::Kind::sourceFileOpened, .sourcePath = path});
    };
    for (const DeliveryDocument &document : documents) {
        ValidatedSource source = validatedSource(document, folder, folderPath, m_limits.sourceBytes, sourceOpened);
        // Paths are compared after cleaning, so "/root/id/a.pdf" and "/root/id/./a.pdf" count as
        // the same source used twice.
        if (usedPaths.contains(source.path))
            throw StagedPDFMergeError::forDocument(Case::unsafeSource, document.name);
        usedPaths.insert(source.path);
        totalBytes += source.data.size();
        // Checked after each source, so reading stops early. With the default limits, five sources
        // of 104857600 bytes make exactly 524288000 and pass; one more byte from a sixth fails.
        if (totalBytes > m_limits.batchBytes)
            throw error(Case::batchTooLarge);
        names.append(source.name);
        digests.append(source.sha256);
        expectedPageCount += source.pageCount;
        sources.append(std::move(source));
    }

    const QString fingerprint = sourceFingerprint(names, digests);
    // The sources have been read and checked again by now, so a hit saves the merging but not the
    // validation. The final true marks a reused output.
    if (const std::optional<CachedManagedOutput> cached =
            reusableCachedOutput(fingerprint, folder, folderPath, expectedPageCount))
        return {cached->path, cached->sha256, names, expectedPageCount, true};

    PdfPageMerger pages;
    mergePages(pages, sources, expectedPageCount, fingerprint);
    sources.clear(); // the merger holds what it still needs of the sources

    // The merged file is written straight into its temporary file, and stops at the output limit.
    const QString temporaryName = StagingTemporaryName::forMerge();
    const QString temporaryPath = folderPath + QLatin1Char('/') + temporaryName;
    // Tells a failed creation, where the name may belong to someone else, from a failure after the
    // file became ours.
    bool created = false;
    PdfPageMerger::FileWrite written = PdfPageMerger::FileWrite::failed;
    try {
        const FileDescriptor file = PosixFiles::createExclusive(temporaryName, folder, 0600);
        created = true;
        written = pages.write(file.get(), m_limits.outputBytes);
        // The content is flushed before the file gets its final name, so that name should not
        // appear after a crash with data still unwritten.
        if (written == PdfPageMerger::FileWrite::written)
            PosixFiles::synchronize(file.get());
    } catch (const FileSystemError &) {
        // The flush can fail after the write reported success, so the result has to be set back
        // here.
        written = PdfPageMerger::FileWrite::failed;
    }
    if (written != PdfPageMerger::FileWrite::written) {
        // A name we failed to create exclusively is not ours to remove.
        if (created)
            removeRegularFileOrLink(folder, temporaryName);
        throw error(written == PdfPageMerger::FileWrite::tooLarge ? Case::outputTooLarge : Case::writeFailed);
    }

    // What gets verified is what the file holds, not what the merger reported. The identity is
    // still unknown if this read fails, so the cleanup goes by kind.
    const RegularFileSnapshot writtenFile = withCleanup(
        [&] {
            return readRegularFileSnapshot(folder, temporaryName, m_limits.outputBytes, error(Case::unsafeOutput),
                                           std::nullopt, error(Case::outputTooLarge));
        },
        [&] { removeRegularFileOrLink(folder, temporaryName); });
    // From here on the temporary file is recognised by this identity, and a regular file that took
    // its name is left in place by the cleanup.
    const FileIdentity identity = writtenFile.status.identity;
    const auto removeTemporary = [&] { removeTemporaryIfOwned(folder, temporaryName, identity); };

    const QString sha256 = withCleanup(
        [&] {
            verifyPDFData(writtenFile.data, expectedPageCount);
            checkpoint({.kind = StagedPDFMergeCheckpoint::Kind::temporaryWriteCompleted, .temporaryPath = temporaryPath});
            return sha256Hex(writtenFile.data);
        },
        removeTemporary);

    // Finds equal outputs that the cache does not know, such as those of an earlier merger object.
    // It has to come before the rename, or the new file would be found as its own match.
    const std::optional<QString> existing = withCleanup(
        [&] { return existingManagedOutput(folder, folderPath, sha256, expectedPageCount, m_limits.outputBytes); },
        removeTemporary);
    if (existing) {
        removeTemporary();
        return {*existing, sha256, names, expectedPageCount, true};
    }

    const QString destinationName = withCleanup(
        [&] {
            const QString name = availableOutputName(folder, now, zone);
            const QString destinationPath = folderPath + QLatin1Char('/') + name;
            checkpoint({.kind = StagedPDFMergeCheckpoint::Kind::beforeFinalMove,
                        .temporaryPath = temporaryPath,
                        .destinationPath = destinationPath});
            // The rename would move whatever holds the temporary name, so the name is checked as
            // late as possible, after the hook has run.
            requireRegularFile(folder, temporaryName, identity, error(Case::unsafeOutput));
            checkpoint({.kind = StagedPDFMergeCheckpoint::Kind::temporaryIdentityVerifiedBeforeMove,
                        .temporaryPath = temporaryPath,
                        .destinationPath = destinationPath});
            // Never replaces: a name taken since it was chosen fails the move instead.
            PosixFiles::renameNoReplace(temporaryName, name, folder, folder);
            return name;
        },
        removeTemporary);
    const QString destinationPath = folderPath + QLatin1Char('/') + destinationName;

    // Only a file that is still the one written is removed: the name may have been taken over meanwhile.
    withCleanup(
        [&] {
            // Flushing the folder makes the new name itself durable; the earlier flush covered the
            // content.
            PosixFiles::synchronize(folder);
            requireRegularFile(folder, destinationName, identity, error(Case::unsafeOutput));
            {
                // The mode is set through a descriptor, exactly, since the one given at creation
                // is subject to the umask. The block ends the descriptor's use before the file is
                // read again.
                const FileDescriptor moved = PosixFiles::openForReading(destinationName, folder);
                PosixFiles::changeMode(moved.get(), 0600);
            }
            const RegularFileSnapshot stored = readRegularFileSnapshot(
                folder, destinationName, m_limits.outputBytes, error(Case::unsafeOutput), std::nullopt,
                error(Case::outputTooLarge));
            // The same bytes as the temporary file that was verified as a PDF with these pages.
            if (stored.status.identity != identity || sha256Hex(stored.data) != sha256)
                throw error(Case::outputVerificationFailed);
        },
        [&] { removeTemporaryIfOwned(folder, destinationName, identity); });

    // Reached after every check has passed, so a failed merge leaves no new entry. An older entry
    // with the same fingerprint is replaced.
    m_cachedManagedOutputs.insert(fingerprint, {destinationPath, sha256, identity, expectedPageCount});
    return {destinationPath, sha256, names, expectedPageCount, false};
}

// An entry is a hint, not proof: the file is read in full again and must match in identity, digest
// and page count. When something differs, the entry is dropped and the caller merges afresh.
std::optional<NativeStagedPDFMerger::CachedManagedOutput>
NativeStagedPDFMerger::reusableCachedOutput(const QString &fingerprint, int folder, const QString &folderPath,
                                            int expectedPageCount)
{
    const auto found = m_cachedManagedOutputs.constFind(fingerprint);
    if (found == m_cachedManagedOutputs.constEnd())
        return std::nullopt;
    // A copy, so it does not depend on the hash entry that may be removed below.
    const CachedManagedOutput entry = *found;
    try {
        const QString path = cleanAbsolute(entry.path);
        // The fingerprint does not include the task, so equal sources in another task's folder
        // find this entry too. The parent check turns it down, and that task's own merge then
        // stores its result under the same key.
        if (entry.pageCount == expectedPageCount && parentOf(path) == folderPath) {
            const StagedPDFMergeError stale = error(Case::outputVerificationFailed);
            const RegularFileSnapshot snapshot = readRegularFileSnapshot(folder, QFileInfo(path).fileName(),
                                                                         m_limits.outputBytes, stale, stale, stale);
            if (snapshot.status.identity == entry.identity && sha256Hex(snapshot.data) == entry.sha256
                && isPDFWithPages(snapshot.data, expectedPageCount))
                return entry;
        }
    } catch (const std::exception &) {
    }
    // Both a failed comparison and a swallowed exception end up here, so a stale entry is not
    // tried a second time.
    m_cachedManagedOutputs.remove(fingerprint);
    return std::nullopt;
}
