/*
 * Files a task's staged PDFs in one case folder and takes back what it filed if the run fails. The
 * coroutine entry points queue onto one serial executor and run the blocking versions there. A run
 * checks the staging folders, authorizes the target, validates the documents, clears leftovers,
 * probes the target's file system and then places the documents one by one. The authorization made
 * at the start is handed to each later step. m_files does the work inside the target folder, while
 * the code here chooses names and fills the result, whose createdFiles list is what a failed run
 * rolls back.
 */
#include "CaseDocumentArchiver.h"

#include "archive/ArchivePaths.h"
#include "documents/CourtLinkPolicy.h"
#include "documents/DocumentFiling.h"
#include "documents/SecurePDFStager.h"
#include "model/CaseDocumentArchiveError.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/pdf/PdfHeader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentMap>

#include <cerrno>
#include <exception>

namespace {
using Error = CaseDocumentArchiveError;

// File times move in clock ticks of a few milliseconds: a file changed later than this before its digest
// was taken might change again without showing it, so its copy is hashed again.
constexpr qint64 settlingMilliseconds = 100;

// A document's validation: the document it passed as, or what it failed with.
struct ValidationOutcome {
    // Holds a real document only while failure is null. The exception is stored instead of thrown
    // so that it can wait until the outcomes are read in document order.
    ValidatedArchiveDocument document {};
    std::exception_ptr failure {};
};
}

// The initializers depend on the order in which the members are declared. m_checkpointHook copies
// the hook before m_files moves it away, and m_files reads the finished m_stagingRootPath.
// Placement records go beside the staging root, not inside it: a root of /data/staging gives
// /data/ArchivePlacements.
CaseDocumentArchiver::CaseDocumentArchiver(std::optional<QString> stagingRootPath,
                                           PlanningCallback beforePlanningDocument, CheckpointHook checkpointHook)
    : m_stagingRootPath(stagingRootPath.value_or(SecurePDFStager::defaultRootPath()))
    , m_beforePlanningDocument(std::move(beforePlanningDocument))
    , m_checkpointHook(checkpointHook)
    , m_files(std::move(checkpointHook),
              ArchivePaths::parentOf(ArchivePaths::standardized(m_stagingRootPath)) + QStringLiteral("/ArchivePlacements"))
{
}

QCoro::Task<CaseArchiveRunResult> CaseDocumentArchiver::archive(QUuid taskID, QList<DeliveryDocument> documents,
                                                                QString authorizedRoot, QString targetDirectory,
                                                                QDateTime stampDate, QTimeZone zone)
{
    // The arguments are captured by value because the work can start after this call has returned.
    // The archiver itself is captured as a plain pointer, so it has to live until the queued run
    // is over.
    return m_executor.run([this, taskID, documents, authorizedRoot, targetDirectory, stampDate, zone] {
        return archiveBlocking(taskID, documents, authorizedRoot, targetDirectory, stampDate, zone);
    });
}

QCoro::Task<> CaseDocumentArchiver::rollbackCreatedFiles(QList<CaseArchiveCreatedFile> createdFiles)
{
    return m_executor.run([this, createdFiles] { rollbackCreatedFilesBlocking(createdFiles); });
}

QCoro::Task<QStringList> CaseDocumentArchiver::removeLeftoversOfKilledRuns()
{
    // On the runs' own executor: a run under way keeps its record, which this would take for a killed one.
    return m_executor.run([this] { return m_files.removeRecordedLeftoversEverywhere(); });
}

void CaseDocumentArchiver::rollbackCreatedFilesBlocking(const QList<CaseArchiveCreatedFile> &createdFiles) const
{
    if (createdFiles.isEmpty())
        return;
    m_files.rollbackCreatedFiles(createdFiles);
}

// With S as the stamp, a.pdf becomes a-S.pdf on attempt 1 and a-S-2.pdf on attempt 2; no name
// carries "-1". The suffix differs for each attempt, so decideDestination can count upwards
// without meeting the same name twice.
QString CaseDocumentArchiver::conflictName(const QString &fileName, const QDateTime &stampDate,
                                           const QTimeZone &zone, qint64 attempt)
{
    QString suffix = QLatin1Char('-') + DocumentFiling::conflictStamp(stampDate, zone);
    if (attempt > 1)
        suffix += QLatin1Char('-') + QString::number(attempt);
    return CourtLinkPolicy::nameWithSuffix(fileName, suffix);
}

void CaseDocumentArchiver::checkStagingFolder(const QString &path)
{
    // QFileInfo::isDir follows symbolic links, so a link to a folder passes here and is refused by
    // the status check further down, which looks at the link itself. The order decides the error:
    // a missing path or a plain file gives unsafeStagingRoot, a linked folder gives unsafeTarget.
    if (!QFileInfo(path).isDir())
        throw Error(Error::Case::unsafeStagingRoot);
    const std::optional<FileStatus> status = PosixFiles::status(path);
    // The path existed a moment ago, so an empty status means that the folder vanished between the
    // two looks.
    if (!status)
        throw FileSystemError(QStringLiteral("fstatat"), ENOENT, path);
    if (status->kind == FileKind::symbolicLink)
        throw Error(Error::Case::unsafeTarget);
}

// The checks run from cheap to costly: name and path first, then the file's status, then its
// header, and the digest of the whole content last. A document with several faults is reported
// with the first one in this order.
ValidatedArchiveDocument CaseDocumentArchiver::validateStagedDocument(const DeliveryDocument &document,
                                                                      const QString &taskStagingDirectory)
{
    const QString &name = document.name;
    if (!document.localPath)
        throw Error(Error::Case::sourcePathMissing, name);
    // A name that sanitizing would change is refused, not repaired, because the same name is used
    // for the destination and has to equal the staged file's name.
    if (CourtLinkPolicy::sanitizedPDFFilename(name) != name)
        throw Error(Error::Case::unsafeFilename, name);
    const QString source = ArchivePaths::standardized(*document.localPath);
    // The source must lie directly in the task's folder and carry the document's name. For the
    // folder /s/t, /s/t/a.pdf passes for a document a.pdf, while /s/t/sub/a.pdf and /s/t/b.pdf
    // fail. Both sides are standardized before they are compared as text.
    if (ArchivePaths::parentOf(source) != taskStagingDirectory || ArchivePaths::lastComponent(source) != name)
        throw Error(Error::Case::sourceOutsideTaskStaging, name);

    const std::optional<FileStatus> status = PosixFiles::status(source);
    if (!status)
        throw Error(Error::Case::sourceMissing, name);
    if (status->kind == FileKind::symbolicLink)
        throw Error(Error::Case::unsafeSource, name);
    if (status->kind != FileKind::regular)
        throw Error(Error::Case::sourceIsNotRegularFile, name);
    // A file of exactly 104857600 bytes still passes; one byte more is refused.
    if (status->size > maximumByteCount)
        throw Error(Error::Case::sourceTooLarge, name);
    // The header and the digest are read from the one descriptor whose kind is checked: a file swapped
    // for a pipe after the look above is named as what it is, not as a failed read.
    const FileDescriptor file = PosixFiles::openForReading(source);
    if (PosixFiles::status(file.get()).kind != FileKind::regular)
        throw Error(Error::Case::sourceIsNotRegularFile, name);
    if (!PdfHeader::isFoundAtStartOf(file.get()))
        throw Error(Error::Case::sourceIsNotPDF, name);
    if (!document.sha256)
        throw Error(Error::Case::sourceHashMissing, name);
    // Taken before the digest, in nanoseconds to match the change stamp. If the clock reads 10000
    // ms, the limit is 9900 ms, or 9900000000 ns: a file changed at 9950 ms is too fresh to count
    // as settled, one changed at 9800 ms is old enough.
    const qint64 settledBefore = (QDateTime::currentMSecsSinceEpoch() - settlingMilliseconds) * 1'000'000;
    const std::optional<FileChangeStamp> before = FileChangeStamp::of(file.get());
    const QString digest = CaseFolderFileOperations::sha256OfDescriptor(file.get());
    // The recorded digest may be in upper case, so it is lowered for the comparison. What is kept
    // for later comparisons is the digest computed here.
    if (digest != document.sha256->toLower())
        throw Error(Error::Case::sourceHashMismatch, name);
    const std::optional<FileChangeStamp> after = FileChangeStamp::of(file.get());
    // The stamps taken before and after the digest must be equal, so a change during hashing is
    // noticed. Testing `before` first keeps two missing stamps from counting as equal and makes
    // the dereference of `after` valid. Without a settled stamp, copyBytes hashes the bytes as it
    // copies them.
    const bool settled = before && before == after && after->changeNanoseconds < settledBefore;
    return {.document = document,
            .filename = name,
            .sourcePath = source,
            .sha256 = digest,
            .settledStamp = settled ? after : std::nullopt};
}

QList<ValidatedArchiveDocument> CaseDocumentArchiver::validateStagedDocuments(const QList<DeliveryDocument> &documents,
                                                                             const QString &taskStagingDirectory)
{
    // The digests are the cost, and each document's checks depend on nothing but itself: all of them
    // run at once, and the run fails as the one-by-one order would, with its first failing document.
    // The pool is the run's own, so no thread outlives the run.
    QThreadPool pool;
    // blockingMapped returns the outcomes in the order of the documents, whichever finished first.
    // The loop below and the document indexes used later rely on that.
    const QList<ValidationOutcome> outcomes =
        QtConcurrent::blockingMapped(&pool, documents, [&taskStagingDirectory](const DeliveryDocument &document) {
            ValidationOutcome outcome;
            try {
                outcome.document = validateStagedDocument(document, taskStagingDirectory);
            } catch (...) {
                // An exception leaving the worker would go through Qt's own handling and could end
                // the mapping before other documents are done. Stored here, it keeps its type and
                // its place in the order.
                outcome.failure = std::current_exception();
            }
            return outcome;
        });
    QList<ValidatedArchiveDocument> validated;
    validated.reserve(outcomes.size());
    for (const ValidationOutcome &outcome : outcomes) {
        // If the third and fifth documents fail, the third one's error is thrown, even when the
        // fifth failed earlier in time.
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        validated.append(outcome.document);
    }
    return validated;
}

// Opens the source anew by its path, since no descriptor is kept from validation, and repeats the
// kind and size checks on what was opened. With copyHashes no content is read here.
void CaseDocumentArchiver::reverifySource(const ValidatedArchiveDocument &source, SourceContent content)
{
    const QString &name = source.document.name;
    FileDescriptor file;
    try {
        file = PosixFiles::openForReading(source.sourcePath);
    } catch (const FileSystemError &error) {
        // Only a source that is gone gets its own error. Any other failed open, such as missing
        // rights, is reported as unsafeSource.
        if (error.errorNumber() == ENOENT)
            throw Error(Error::Case::sourceMissing, name);
        throw Error(Error::Case::unsafeSource, name);
    }
    FileStatus status;
    try {
        status = PosixFiles::status(file.get());
    } catch (const FileSystemError &) {
        throw Error(Error::Case::copyVerificationFailed, source.filename);
    }
    if (status.kind != FileKind::regular)
        throw Error(Error::Case::sourceIsNotRegularFile, name);
    if (status.size > maximumByteCount)
        throw Error(Error::Case::sourceTooLarge, name);
    if (content == SourceContent::hash && CaseFolderFileOperations::sha256OfDescriptor(file.get()) != source.sha256)
        throw Error(Error::Case::sourceHashMismatch, name);
}

// Chooses a name but reserves nothing: the name can still be taken before the copy, which is why
// copyIntoDestination checks it again. If a.pdf and a-S.pdf hold other content and a-S-2.pdf is
// free, the result is a conflict at a-S-2.pdf. Had a-S.pdf held the same digest, the result would
// be a duplicate there.
SecureArchiveDestinationDecision CaseDocumentArchiver::decideDestination(
    const ValidatedArchiveDocument &document, int directory, const ArchiveTargetAuthorization &authorization,
    const QDateTime &stampDate, const QTimeZone &zone) const
{
    using Kind = SecureArchiveDestinationDecision::Kind;
    const auto pathOf = [&](const QString &name) {
        return ArchivePaths::standardized(authorization.targetDirectory + QLatin1Char('/') + name);
    };

    const std::optional<QString> own = m_files.inspectDestination(document.filename, directory, authorization);
    if (!own)
        return {.kind = Kind::available, .destinationPath = pathOf(document.filename)};
    if (*own == document.sha256)
        return {.kind = Kind::duplicate, .destinationPath = pathOf(document.filename)};
    // Only the document's own name and its conflict names are compared: an identical file elsewhere in
    // the folder is not looked for.
    for (qint64 attempt = 1;; ++attempt) {
        const QString name = conflictName(document.filename, stampDate, zone, attempt);
        const std::optional<QString> existing = m_files.inspectDestination(name, directory, authorization);
        if (!existing)
            return {.kind = Kind::conflict, .destinationPath = pathOf(name)};
        if (*existing == document.sha256)
            return {.kind = Kind::duplicate, .destinationPath = pathOf(name)};
    }
}

CaseArchiveRunResult CaseDocumentArchiver::archiveBlocking(const QUuid &taskID,
                                                           const QList<DeliveryDocument> &documents,
                                                           const QString &authorizedRoot,
                                                           const QString &targetDirectory,
                                                           const QDateTime &stampDate, const QTimeZone &zone) const
{
    if (documents.isEmpty())
        throw Error(Error::Case::emptyDocumentList);
    const QString stagingRoot = ArchivePaths::standardized(m_stagingRootPath);
    // The task's folder is named by its id in lower case without braces, directly under the
    // staging root.
    const QString taskStaging = ArchivePaths::standardized(
        stagingRoot + QLatin1Char('/') + taskID.toString(QUuid::WithoutBraces).toLower());
    checkStagingFolder(stagingRoot);
    checkStagingFolder(taskStaging);
    ArchiveTargetAuthorization authorization = m_files.authorizeTarget(
        ArchivePaths::standardized(authorizedRoot), ArchivePaths::standardized(targetDirectory), stagingRoot);

    // Validation finishes before the first step that writes to the target folder, so a bad
    // document leaves the case folder as it was.
    const QList<ValidatedArchiveDocument> validated = validateStagedDocuments(documents, taskStaging);

    CaseArchiveRunResult result;
    // The record path is needed before leftovers are removed: the removal notes its capture names
    // there and skips this record when it reads those of earlier runs.
    authorization.placementRecordPath = m_files.newPlacementRecordPath();
    result.removedLeftoverFilenames = m_files.removeLeftovers(authorization);
    // Replaces the authorization with one that carries the probe's findings and a temporary name
    // for each document. It can stay outside the try block because no document has been copied yet
    // and the probe clears up after itself.
    authorization = m_files.probeTarget(authorization, validated.size());
    try {
        if (m_checkpointHook)
            m_checkpointHook(CaseDocumentArchiveCheckpoint::initialValidationCompleted());
        // The result is filled by reference, so the files created before an exception are still
        // listed when the handler rolls them back.
        archiveDocuments(validated, authorization, stampDate, zone, result);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Throws rollbackFailed in place of the run's error when a created file cannot be removed.
        m_files.rollbackCreatedFiles(result.createdFiles);
        // Not reached when the rollback throws; the record then stays for a later run to work
        // through.
        m_files.finishRun(authorization);
        std::rethrow_exception(failure);
    }
    m_files.finishRun(authorization);
    return result;
}

void CaseDocumentArchiver::archiveDocuments(const QList<ValidatedArchiveDocument> &documents,
                                            const ArchiveTargetAuthorization &authorization,
                                            const QDateTime &stampDate, const QTimeZone &zone,
                                            CaseArchiveRunResult &result) const
{
    using Kind = SecureArchiveDestinationDecision::Kind;
    for (int index = 0; index < documents.size(); ++index) {
        const ValidatedArchiveDocument &document = documents.at(index);
        if (m_checkpointHook)
            m_checkpointHook(
                CaseDocumentArchiveCheckpoint::beforeDocumentWrite(index, QUrl::fromLocalFile(document.sourcePath)));
        if (m_beforePlanningDocument)
            m_beforePlanningDocument(index, document.sourcePath);

        m_files.reverifyAuthorization(authorization);
        // A copy checks the source as it reads it; only a duplicate, which copies nothing, hashes it here.
        reverifySource(document, SourceContent::copyHashes);

        // Declared outside the block so that the folder descriptor closes once the decision is
        // made. The copy opens its own.
        SecureArchiveDestinationDecision decision;
        {
            // Opening the folder checks the folders again, before and after the open.
            const FileDescriptor folder = m_files.openTargetDirectory(authorization);
            decision = decideDestination(document, folder.get(), authorization, stampDate, zone);
        }
        // Deciding may have hashed several large files, so the folders are compared once more
        // before anything acts on the decision.
        m_files.reverifyAuthorization(authorization);

        const QString filename = ArchivePaths::lastComponent(decision.destinationPath);
        CaseArchiveDocumentAction action = CaseArchiveDocumentAction::archived;
        switch (decision.kind) {
        case Kind::available:
        case Kind::conflict:
            // A file enters createdFiles only when its copy has succeeded in full. A copy that
            // fails is undone inside copyIntoDestination and does not reach the run's rollback.
            result.createdFiles.append(m_files.copyIntoDestination(document.sourcePath, decision.destinationPath,
                                                                   document.sha256, authorization, index,
                                                                   document.settledStamp));
            if (decision.kind == Kind::conflict) {
                result.conflictFilenames.append(filename);
                action = CaseArchiveDocumentAction::conflictPreserved;
            }
            break;
        case Kind::duplicate:
            // Nothing is copied for a duplicate, so both sides are hashed again: the source here,
            // the existing file on the next line. Either one changing since the decision ends the
            // run.
            reverifySource(document, SourceContent::hash);
            if (m_files.rehashExistingDestination(decision.destinationPath, authorization) != document.sha256)
                throw Error(Error::Case::copyVerificationFailed, filename);
            m_files.reverifyAuthorization(authorization);
            result.duplicateFilenames.append(filename);
            action = CaseArchiveDocumentAction::deduplicated;
            break;
        }
        result.documentActions.insert(document.document.id, action);
        // Keeps the order of the documents and gives the name that holds the content in the case
        // folder, which for a conflict or a duplicate may differ from the document's own name.
        result.filedDocuments.append(DeliveryDocument{.id = document.document.id,
                                                      .name = filename,
                                                      .sha256 = document.sha256,
                                                      .localPath = decision.destinationPath});
    }
    // The names of the run's copies become durable together, before the run reports any of them.
    if (!result.createdFiles.isEmpty())
        m_files.synchronizeTargetDirectory(authorization,
                                           ArchivePaths::lastComponent(result.createdFiles.constLast().path));
}
