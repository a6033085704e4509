/*
 * Walks a case root, gathers case numbers and party names for its folders, and turns them into
 * sorted candidates. The walk fills one shared record with folders and documents. Each document
 * then goes to the nearest suitable folder above it, and a limited number of PDFs per folder is
 * read in parallel, first for the text layer and then, within a budget, with recognition. Cached
 * readings replace the reading of PDFs whose stamp has not changed. A stop makes the steps return
 * early with partial data, so the run checks for it before using what they gave.
 */
#include "CaseDirectoryIndexer.h"

#include "matching/CaseDirectoryIndexError.h"
#include "model/CaseNumberExtraction.h"
#include "matching/PartyNameExtraction.h"
#include "platform/core/ConcurrentRun.h"
#include "platform/core/PoolWork.h"
#include "platform/files/DirectoryTree.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QUuid>

#include <algorithm>
#include <cerrno>

namespace {
// Asked by the run's owner, or by the launch's end: a recognition the end cut short gave an empty text,
// which must never be taken for the document's.
bool isStopped(const std::stop_token &stop)
{
    return stop.stop_requested() || PoolWork::stopRequested();
}

// File names with one of these words are court documents: they print the case number most reliably,
// so they are read first.
const QStringList courtDocumentWords = {
    QStringLiteral("传票"), QStringLiteral("判决"), QStringLiteral("裁定"), QStringLiteral("调解"),
    QStringLiteral("决定"), QStringLiteral("通知"), QStringLiteral("受理"), QStringLiteral("应诉"),
    QStringLiteral("举证"), QStringLiteral("执行"), QStringLiteral("立案"), QStringLiteral("送达"),
    QStringLiteral("起诉状"),
};

// Looks at the file name alone: a folder named with one of the words does not move its documents
// to the front.
bool isCourtDocument(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    return std::any_of(courtDocumentWords.cbegin(), courtDocumentWords.cend(),
                       [&fileName](const QString &word) { return fileName.contains(word); });
}

bool hasPDFExtension(const QString &fileName)
{
    // suffix() is what follows the last dot, so "a.b.PDF" counts and "a.pdf.zip" does not.
    return QFileInfo(fileName).suffix().toLower() == QLatin1String("pdf");
}

QString standardizedPath(const QString &path)
{
    // Cleans the path as text and follows no link. Parents climbed from a document in
    // owningDirectory are compared with the root as strings, so a leftover ".." or trailing slash
    // would make them miss it.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString childPath(const QString &directoryPath, const QString &name)
{
    // A root of "/" keeps its slash after cleaning; a second one would give "//a", which no longer
    // equals the cleaned path.
    return directoryPath.endsWith(QLatin1Char('/')) ? directoryPath + name
                                                    : directoryPath + QLatin1Char('/') + name;
}

// UTF-16 units mapped so that comparing them orders strings by code point: surrogates (U+D800…DFFF)
// stand for code points above U+FFFF and must sort after U+E000…FFFF.
char16_t codePointOrderKey(char16_t unit)
{
    // The two ranges trade places: surrogates move to F800-FFFF, and E000-FFFF moves to D800-F7FF.
    // U+1F600 starts with D83D, which becomes F83D, while U+FF01 becomes F701, so U+FF01 sorts
    // first. The mapping is one-to-one, so different units never compare as equal.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char16_t(unit + 0x2000);
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    return unit;
}
}

// What walkDirectory collects for one run, passed by reference through the recursion. It covers
// the whole tree only if no stop was requested and failedPath is empty.
struct CaseDirectoryIndexer::Walk {
    QString rootPath {};
    QHash<QString, CaseDirectoryBinding> bindings {};
    // In walk order: a folder comes before those inside it, and siblings follow pathLess.
    QList<DirectorySeed> seeds {};
    // PDFs, plus other files whose name holds a case number; those others count by their name and
    // are not read.
    QStringList documents {};
    // The PDFs' stamps, taken before any is read, when there is a cache to compare them with.
    QHash<QString, FileChangeStamp> documentStamps {};
    int visitedDirectoryCount = 0;
    // Set by the first folder below the root that cannot be listed or opened. It ends the walk,
    // and index() then throws rather than return a partial index.
    std::optional<QString> failedPath {};
    QStringList undecodablePaths {};
};

CaseDirectoryIndex CaseDirectoryIndexer::index(const QString &rootPath, const QList<CaseDirectoryBinding> &bindings,
                                               const QDateTime &now) const
{
    const QString root = standardizedPath(rootPath);
    const QFileInfo rootInfo(root);
    if (!rootInfo.exists())
        throw CaseDirectoryIndexError(CaseDirectoryIndexError::Case::rootDoesNotExist);
    if (!rootInfo.isDir())
        throw CaseDirectoryIndexError(CaseDirectoryIndexError::Case::rootIsNotDirectory);
    if (!rootInfo.isReadable())
        throw CaseDirectoryIndexError(CaseDirectoryIndexError::Case::permissionDenied, root);

    // Taken before the walk: keepReadings measures the settling time from here, so a stamp showing
    // a change during the run is too recent to be kept.
    const qint64 startedAtMilliseconds = QDateTime::currentMSecsSinceEpoch();
    Walk walk {.rootPath = root, .bindings = bindingsByPath(bindings)};
    {
        // A root given through a link keeps the path it was given; only what lies below is never followed.
        FileDescriptor rootFolder;
        try {
            rootFolder = PosixFiles::openDirectory(rootInfo.canonicalFilePath());
        } catch (const FileSystemError &) {
            throw CaseDirectoryIndexError(CaseDirectoryIndexError::Case::permissionDenied, root);
        }
        // The root is level 0 and gets no seed, so it never becomes a candidate itself.
        walkDirectory(walk, rootFolder.get(), root, 0);
    }
    // A stopped walk returns silently with part of the tree, which must not pass for a whole
    // index.
    throwIfStopped();
    if (walk.failedPath)
        throw CaseDirectoryIndexError(CaseDirectoryIndexError::Case::enumerationFailed, *walk.failedPath);

    QHash<QString, DirectorySeed> seedsByPath;
    QSet<QString> identityPaths;
    for (const DirectorySeed &seed : std::as_const(walk.seeds)) {
        seedsByPath.insert(seed.path, seed);
        if (seed.hasIdentity())
            identityPaths.insert(seed.path);
    }

    // Filled in a fixed order: folder name, confirmed numbers, document names, document contents.
    // makeCandidate keeps the first spelling of a number, so the folder name's spelling wins over
    // one read from a PDF.
    QHash<QString, QList<CaseNumberEvidence>> evidence;
    for (const DirectorySeed &seed : std::as_const(walk.seeds)) {
        QList<CaseNumberEvidence> &entries = evidence[seed.path];
        for (const QString &caseNumber : seed.folderCaseNumbers)
            entries.append({.caseNumber = caseNumber,
                            .source = CaseNumberEvidenceSource::folderName,
                            .sourceName = seed.folderName});
        if (seed.binding) {
            for (const QString &caseNumber : seed.binding->caseNumbers)
                entries.append({.caseNumber = caseNumber, .source = CaseNumberEvidenceSource::userConfirmed});
        }
    }

    QHash<QString, QStringList> pdfsByOwner;
    for (const QString &document : std::as_const(walk.documents)) {
        // A file without an owner, such as one lying directly in the root, adds neither its name
        // nor its contents.
        const std::optional<QString> owner = owningDirectory(document, root, seedsByPath, identityPaths);
        if (!owner)
            continue;
        const QString fileName = QFileInfo(document).fileName();
        QList<CaseNumberEvidence> &entries = evidence[*owner];
        for (const QString &caseNumber : CaseNumberExtraction::caseNumbers(fileName))
            entries.append({.caseNumber = caseNumber,
                            .source = CaseNumberEvidenceSource::documentFileName,
                            .sourceName = fileName});
        if (hasPDFExtension(fileName))
            pdfsByOwner[*owner].append(document);
    }

    // The documents to read, in the order their evidence is kept.
    QList<std::pair<QString, QString>> reads; // owner, PDF
    // Without a reader, or with a limit below one, nothing is read and candidates rest on names
    // and bindings.
    if (maximumContentDocumentsPerDirectory >= 1 && documentEvidenceReader) {
        // QHash gives its keys in arbitrary order. Sorting them fixes which documents get the
        // recognition budget when it cannot cover them all.
        QStringList owners = pdfsByOwner.keys();
        std::sort(owners.begin(), owners.end(), pathLess);
        for (const QString &owner : std::as_const(owners)) {
            QStringList pdfs = pdfsByOwner.value(owner);
            std::stable_sort(pdfs.begin(), pdfs.end(), documentReadOrder);
            for (const QString &pdf : pdfs.mid(0, maximumContentDocumentsPerDirectory))
                reads.append({owner, pdf});
        }
    }
    const QList<DocumentEvidenceResult> results = readDocuments(root, reads, walk.documentStamps, startedAtMilliseconds);
    throwIfStopped();
    for (qsizetype index = 0; index < reads.size(); ++index)
        evidence[reads.at(index).first].append(results.at(index).evidence);
    // Includes readings taken from the cache, as does the recognition count below.
    const int scannedDocumentCount = int(reads.size());
    const int ocrDocumentCount = int(std::count_if(results.cbegin(), results.cend(),
                                                   [](const DocumentEvidenceResult &read) { return read.usedOCR; }));

    QList<CaseCandidate> candidates;
    for (const DirectorySeed &seed : std::as_const(walk.seeds)) {
        if (std::optional<CaseCandidate> candidate = makeCandidate(seed, evidence))
            candidates.append(std::move(*candidate));
    }
    // Walk order is not path order: the walk gives A, A/x, A-b, but '-' sorts before '/', so the
    // paths come out as A, A-b, A/x.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CaseCandidate &first, const CaseCandidate &second) {
                         return pathLess(first.path, second.path);
                     });

    const auto hasDocumentEvidence = [](const CaseCandidate &candidate) {
        return !candidate.documentCaseNumberEvidence().isEmpty();
    };
    const int documentEvidenceDirectoryCount =
        int(std::count_if(candidates.cbegin(), candidates.cend(), hasDocumentEvidence));

    return CaseDirectoryIndex{
        .rootPath = root,
        .candidates = std::move(candidates),
        .scannedDirectoryCount = walk.visitedDirectoryCount,
        .scannedDocumentCount = scannedDocumentCount,
        .ocrDocumentCount = ocrDocumentCount,
        .documentEvidenceDirectoryCount = documentEvidenceDirectoryCount,
        .undecodablePaths = walk.undecodablePaths,
        .indexedAt = now,
    };
}

// The arguments are taken by value because a coroutine can outlive the call expression: references
// could dangle once it is suspended.
QCoro::Task<CaseDirectoryIndex> CaseDirectoryIndexer::indexConcurrently(QString rootPath,
                                                                        QList<CaseDirectoryBinding> bindings,
                                                                        QDateTime now) const
{
    // Copied before the first suspension: the caller's indexer may be gone when the run ends.
    auto run = [indexer = *this, rootPath = std::move(rootPath), bindings = std::move(bindings),
                now = std::move(now)] { return indexer.index(rootPath, bindings, now); };
    QCoro::Task<CaseDirectoryIndex> indexing = runConcurrently(std::move(run));
    co_return co_await std::move(indexing);
}

QList<DocumentEvidenceResult> CaseDirectoryIndexer::readDocuments(const QString &rootPath,
                                                                  const QList<std::pair<QString, QString>> &reads,
                                                                  const QHash<QString, FileChangeStamp> &stamps,
                                                                  qint64 startedAtMilliseconds) const
{
    const QHash<QString, CachedDocumentReading> cached =
        indexCache ? indexCache->load(rootPath) : QHash<QString, CachedDocumentReading>();
    // The cached reading of a PDF that has not changed since.
    const auto unchanged = [&cached, &stamps](const QString &path) -> const CachedDocumentReading * {
        // A PDF without a stamp counts as changed and is read again. The returned pointer leads
        // into cached, which stays unmodified until the method ends.
        const auto reading = cached.constFind(path);
        const auto stamp = stamps.constFind(path);
        if (reading == cached.cend() || stamp == stamps.cend() || reading->stamp != *stamp)
            return nullptr;
        return &*reading;
    };
    const int totalCount = int(reads.size());
    int doneCount = 0;
    // Counted and reported under one lock, so the reports from the reading threads arrive in order and
    // the last one is the whole count.
    QMutex reporting;
    // Also runs on the reading threads and calls progress with the lock held, so a slow callback
    // holds up other documents that finish. A count of zero reports nothing.
    const auto finished = [this, &doneCount, &reporting, totalCount](int count) {
        const QMutexLocker locker(&reporting);
        doneCount += count;
        if (progress && count > 0)
            progress(doneCount, totalCount);
    };
    if (progress)
        progress(0, totalCount);

    const std::shared_ptr<const CaseDirectoryDocumentEvidenceReading> reader = documentEvidenceReader;
    // Text layers first, every document at once on all cores; each read opens its own PDF engine.
    QList<DocumentEvidenceResult> results(reads.size());
    QList<qsizetype> unread;
    int cachedDoneCount = 0;
    for (qsizetype index = 0; index < reads.size(); ++index) {
        if (const CachedDocumentReading *reading = unchanged(reads.at(index).second)) {
            results[index] = reading->textLayer;
            // A document that still needs recognition is not done yet; it is counted later, with
            // its batch or in the closing report.
            if (!reading->textLayer.needsRecognition)
                ++cachedDoneCount;
        } else {
            unread.append(index);
        }
    }
    finished(cachedDoneCount);
    // A stopped run reads nothing more; what it did not read is never used.
    const std::stop_token stop = stopToken;
    // Blocks until the list is worked through, which is why the lambda may refer to locals. The
    // results come in the order of unread, whichever thread finishes first.
    const QList<DocumentEvidenceResult> read = QtConcurrent::blockingMapped(
        &documentReadingPool(), unread, [reader, &reads, &finished, stop](qsizetype index) {
            if (isStopped(stop))
                return DocumentEvidenceResult{};
            DocumentEvidenceResult result = reader->readEvidence(reads.at(index).second, false);
            if (!result.needsRecognition)
                finished(1);
            return result;
        });
    // Puts each reading back at its place in reads: with unread holding 1 and 4, read[0] goes to
    // results[1] and read[1] to results[4].
    for (qsizetype position = 0; position < unread.size(); ++position)
        results[unread.at(position)] = read.at(position);
    // Recognition overwrites entries of results below, but the cache stores both readings, so the
    // text layers are set aside first.
    const QList<DocumentEvidenceResult> textLayers = results;
    QHash<qsizetype, DocumentEvidenceResult> recognitions;

    // Recognition only where the text layer was too thin, its budget spent in path order as if the
    // documents were read one by one: a batch never holds more documents than the budget has left, so
    // each of them would have been allowed to recognise, whatever the ones before it used.
    QList<qsizetype> waiting;
    for (qsizetype index = 0; index < results.size(); ++index) {
        if (results.at(index).needsRecognition)
            waiting.append(index);
    }
    int ocrDocumentCount = 0;
    qsizetype next = 0;
    // After a stop, skipped documents have empty results. Throwing here keeps them out of the
    // index and, since keepReadings runs later, out of the cache.
    throwIfStopped();
    while (next < waiting.size() && ocrDocumentCount < maximumOCRDocumentCount) {
        // With a budget of 3 and five documents waiting, the first batch takes 3. If two of them
        // used recognition, the next batch takes 1; if that one does too, the budget is spent and
        // the fifth document keeps its text layer.
        const QList<qsizetype> batch = waiting.mid(next, maximumOCRDocumentCount - ocrDocumentCount);
        next += batch.size();
        QList<qsizetype> toRecognize;
        for (const qsizetype index : batch) {
            // A recognition from the cache spends budget like a new one, so a well-filled cache
            // does not let a run go past the limit.
            const CachedDocumentReading *reading = unchanged(reads.at(index).second);
            if (reading && reading->recognition)
                recognitions.insert(index, *reading->recognition);
            else
                toRecognize.append(index);
        }
        finished(int(batch.size() - toRecognize.size()));
        const QList<DocumentEvidenceResult> recognized = QtConcurrent::blockingMapped(
            &documentReadingPool(), toRecognize, [reader, &reads, &finished, stop](qsizetype index) {
                if (isStopped(stop))
                    return DocumentEvidenceResult{};
                DocumentEvidenceResult result = reader->readEvidence(reads.at(index).second, true);
                finished(1);
                return result;
            });
        // Checked before merging, so a recognition cut short neither replaces a text layer nor
        // reaches the cache.
        throwIfStopped();
        for (qsizetype position = 0; position < toRecognize.size(); ++position)
            recognitions.insert(toRecognize.at(position), recognized.at(position));
        for (const qsizetype index : batch) {
            // By now each index of the batch is in recognitions, from the cache or the reader.
            // That reading replaces the text layer whole, even when it did not use recognition and
            // so costs no budget.
            results[index] = recognitions.value(index);
            if (results.at(index).usedOCR)
                ++ocrDocumentCount;
        }
    }
    // Documents left over when the budget ran out are reported here, so the count ends at the
    // total. The mapped calls have finished, so doneCount can be read without the lock.
    finished(totalCount - doneCount);

    if (indexCache)
        keepReadings(rootPath, reads, stamps, startedAtMilliseconds, cached, textLayers, recognitions);
    return results;
}

void CaseDirectoryIndexer::keepReadings(const QString &rootPath, const QList<std::pair<QString, QString>> &reads,
                                        const QHash<QString, FileChangeStamp> &stamps, qint64 startedAtMilliseconds,
                                        const QHash<QString, CachedDocumentReading> &cached,
                                        const QList<DocumentEvidenceResult> &textLayers,
                                        const QHash<qsizetype, DocumentEvidenceResult> &recognitions) const
{
    // Only the PDFs this run would read are kept: removed, renamed and changed files leave the cache.
    const qint64 settledBefore = (startedAtMilliseconds - indexCache->settlingMilliseconds) * 1'000'000;
    QHash<QString, CachedDocumentReading> kept;
    for (qsizetype index = 0; index < reads.size(); ++index) {
        const QString &path = reads.at(index).second;
        const auto stamp = stamps.constFind(path);
        if (stamp == stamps.cend() || stamp->changeNanoseconds >= settledBefore)
            continue;
        CachedDocumentReading reading {.stamp = *stamp, .textLayer = textLayers.at(index)};
        if (const auto recognition = recognitions.constFind(index); recognition != recognitions.cend())
            reading.recognition = *recognition;
        else if (const auto earlier = cached.constFind(path); earlier != cached.cend() && earlier->stamp == *stamp)
            reading.recognition = earlier->recognition;
        kept.insert(path, std::move(reading));
    }
    // Nothing changed, so the file need not be rewritten. Readings that have to leave the cache
    // make the two differ and do cause a save.
    if (kept == cached)
        return;
    try {
        indexCache->save(rootPath, kept);
    } catch (const FileSystemError &) {
        // Only a copy: the next run reads the files again.
    }
}

void CaseDirectoryIndexer::throwIfStopped() const
{
    if (isStopped(stopToken))
        throw CaseDirectoryIndexError(CaseDirectoryIndexError::Case::stopped);
}

QThreadPool &CaseDirectoryIndexer::documentReadingPool()
{
    // Built on the first call and shared by all indexers in the process, so runs at the same time
    // divide its threads instead of each adding their own.
    static QThreadPool pool;
    return pool;
}

// Lists one open folder, records its items and goes down depth first. level is the depth of the
// folder itself, so its items are at level + 1. Problems below the root are left in
// walk.failedPath, which the callers up the recursion check to unwind; an unreadable root throws
// at once.
void CaseDirectoryIndexer::walkDirectory(Walk &walk, int directory, const QString &directoryPath, int level) const
{
    if (isStopped(stopToken))
        return;
    QList<DirectoryEntry> entries;
    QStringList undecodable;
    try {
        entries = DirectoryTree::entries(directory, &undecodable);
    } catch (const FileSystemError &) {
        if (level == 0)
            throw CaseDirectoryIndexError(CaseDirectoryIndexError::Case::permissionDenied, directoryPath);
        walk.failedPath = directoryPath;
        return;
    }
    for (const QString &name : std::as_const(undecodable))
        walk.undecodablePaths.append(childPath(directoryPath, name));
    // The file system's order is arbitrary; a fixed order keeps the evidence order reproducible.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry &first, const DirectoryEntry &second) { return pathLess(first.name, second.name); });

    const int itemLevel = level + 1;
    for (const DirectoryEntry &entry : std::as_const(entries)) {
        const QString &name = entry.name;
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString itemPath = childPath(directoryPath, name);
        if (entry.status.kind == FileKind::directory) {
            // On macOS a bundle is a folder shown to the user as a single item, so its insides are
            // not searched for cases.
            if (QFileInfo(itemPath).isBundle())
                continue;
            // Entered through the listed folder's descriptor, never by path: a folder swapped for a
            // link (or for another folder) since the listing is left alone.
            FileDescriptor folder;
            try {
                folder = DirectoryTree::openFolder(name, directory);
            } catch (const FileSystemError &error) {
                // These errors mean that the item became a link, is no longer a folder or has gone
                // since the listing. Such a change skips one item; other errors end the walk.
                if (error.errorNumber() == ELOOP || error.errorNumber() == ENOTDIR || error.errorNumber() == ENOENT)
                    continue;
                walk.failedPath = itemPath;
                return;
            }
            if (PosixFiles::status(folder.get()).identity != entry.status.identity)
                continue;
            // Folders and documents have separate depth limits. With maximumDepth 2 and
            // maximumDocumentDepth 4, folders at levels 1 and 2 become seeds, while level 3 is
            // still entered for its files at level 4 without being counted or seeded.
            if (itemLevel <= maximumDepth) {
                ++walk.visitedDirectoryCount;
                DirectorySeed seed {
                    .path = itemPath,
                    .folderName = name,
                    .folderCaseNumbers = CaseNumberExtraction::caseNumbers(name),
                    .folderPartyNames = PartyNameExtraction::partyNamesFromCaseFolderName(name),
                };
                // Found by exact string, so a binding applies only if its directoryPath is spelled
                // as the walk builds it from the root.
                if (const auto binding = walk.bindings.constFind(itemPath); binding != walk.bindings.cend())
                    seed.binding = *binding;
                walk.seeds.append(std::move(seed));
            }
            // Strictly less, because files inside this folder lie one level deeper than the folder
            // does.
            if (itemLevel < maximumDocumentDepth) {
                walkDirectory(walk, folder.get(), itemPath, itemLevel);
                if (walk.failedPath)
                    return;
            }
        } else if (entry.status.kind == FileKind::regular && itemLevel <= maximumDocumentDepth) {
            const bool isPDF = hasPDFExtension(name);
            if (isPDF || !CaseNumberExtraction::caseNumbers(name).isEmpty())
                walk.documents.append(itemPath);
            if (isPDF && indexCache) {
                // The stamp predates the reading, so if the file changes in between, the kept
                // stamp is the older one and the next run reads the file again. A PDF without a
                // stamp is still read, but not cached.
                if (const std::optional<FileChangeStamp> stamp = FileChangeStamp::of(name, directory))
                    walk.documentStamps.insert(itemPath, *stamp);
            }
        }
    }
}

QHash<QString, CaseDirectoryBinding> CaseDirectoryIndexer::bindingsByPath(const QList<CaseDirectoryBinding> &bindings)
{
    QHash<QString, CaseDirectoryBinding> byPath;
    for (const CaseDirectoryBinding &binding : bindings) {
        // Several bindings for one folder are merged in list order instead of the last replacing
        // the others.
        const auto stored = byPath.find(binding.directoryPath);
        if (stored == byPath.end())
            byPath.insert(binding.directoryPath, binding);
        else
            *stored = stored->merged(binding);
    }
    return byPath;
}

std::optional<QString> CaseDirectoryIndexer::owningDirectory(const QString &documentPath, const QString &rootPath,
                                                             const QHash<QString, DirectorySeed> &seeds,
                                                             const QSet<QString> &identityPaths)
{
    // The nearest folder with an identity wins, even over a closer one without. For A/B/C/x.pdf
    // with an identity on A alone, C is remembered on the way up but A is returned; with none on A
    // either, C is returned, or B if C is a category or year folder and B is not.
    std::optional<QString> remembered;
    QString current = QFileInfo(documentPath).path();
    while (true) {
        if (current == rootPath || current == QLatin1String("/"))
            return remembered;
        // Folders deeper than maximumDepth have no seed, so the climb passes through them to one
        // that could become a candidate.
        if (const auto seed = seeds.constFind(current); seed != seeds.cend()) {
            if (identityPaths.contains(current))
                return current;
            if (!remembered && !PartyNameExtraction::isCategoryOrYearFolderName(seed->folderName))
                remembered = current;
        }
        const QString parent = QFileInfo(current).path();
        // At the top of a path the parent is the path itself; without this check the loop would
        // not end.
        if (parent == current)
            return remembered;
        current = parent;
    }
}

bool CaseDirectoryIndexer::documentReadOrder(const QString &firstPath, const QString &secondPath)
{
    const bool firstIsCourtDocument = isCourtDocument(firstPath);
    // Both or neither being court documents falls through to path order, which keeps the
    // comparison consistent, as sorting requires.
    if (firstIsCourtDocument != isCourtDocument(secondPath))
        return firstIsCourtDocument;
    return pathLess(firstPath, secondPath);
}

std::optional<CaseCandidate> CaseDirectoryIndexer::makeCandidate(
    const DirectorySeed &seed, const QHash<QString, QList<CaseNumberEvidence>> &evidence)
{
    const QList<CaseNumberEvidence> entries = deduplicatedEvidence(evidence.value(seed.path));
    QStringList evidenceNumbers;
    for (const CaseNumberEvidence &entry : entries)
        evidenceNumbers.append(entry.caseNumber);
    const QStringList caseNumbers = uniqueCaseNumbers(evidenceNumbers);
    // The folder's own names come before the confirmed ones.
    const QStringList partyNames = PartyNameExtraction::uniquePartyNames(
        seed.folderPartyNames + (seed.binding ? seed.binding->partyNames : QStringList()));
    // A binding is enough by itself: a folder the user confirmed stays a candidate even when no
    // number or name was found.
    if (caseNumbers.isEmpty() && partyNames.isEmpty() && !seed.binding)
        return std::nullopt;
    return CaseCandidate{
        .id = QUuid::createUuid(),
        .folderName = seed.folderName,
        .path = seed.path,
        .caseNumbers = caseNumbers,
        .caseNumberEvidence = entries,
        .partyNames = partyNames,
        .isUserConfirmed = seed.binding.has_value(),
    };
}

QList<CaseNumberEvidence> CaseDirectoryIndexer::deduplicatedEvidence(const QList<CaseNumberEvidence> &evidence)
{
    QList<CaseNumberEvidence> result;
    QSet<QString> keys;
    for (const CaseNumberEvidence &entry : evidence) {
        const QStringList found = CaseNumberExtraction::caseNumbers(entry.caseNumber);
        if (found.isEmpty())
            continue;
        // Source and source name are part of the key: a number found in two files stays as two
        // pieces of evidence, and so does one found in both the name and the text of a file. The
        // same number twice in one file's text is kept once.
        const QString key = CaseNumberExtraction::normalizedCaseNumber(found.first()) + QLatin1Char('|')
            + rawValue(entry.source) + QLatin1Char('|') + entry.sourceName.value_or(QString());
        if (keys.contains(key))
            continue;
        keys.insert(key);
        CaseNumberEvidence kept = entry;
        // Keeps the number as extracted, without text that surrounded it; entries holding no
        // recognisable number were dropped above.
        kept.caseNumber = found.first();
        result.append(std::move(kept));
    }
    return result;
}

QStringList CaseDirectoryIndexer::uniqueCaseNumbers(const QStringList &texts)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &text : texts) {
        // Just the first number of a text counts. Spellings that normalise to the same key give
        // one result, in the form met first, so several pieces of evidence can stand behind a
        // single listed number.
        const QStringList found = CaseNumberExtraction::caseNumbers(text);
        if (found.isEmpty())
            continue;
        const QString key = CaseNumberExtraction::normalizedCaseNumber(found.first());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(found.first());
    }
    return result;
}

bool CaseDirectoryIndexer::pathLess(const QString &first, const QString &second)
{
    // A path sorts before longer ones that begin with it, so a folder precedes its contents. No
    // locale is involved, which keeps the order the same on each machine.
    return std::lexicographical_compare(first.cbegin(), first.cend(), second.cbegin(), second.cend(),
                                        [](QChar left, QChar right) {
                                            return codePointOrderKey(left.unicode())
                                                < codePointOrderKey(right.unicode());
                                        });
}
