#pragma once

#include "matching/CaseDirectoryDocumentEvidenceReading.h"
#include "matching/CaseDirectoryIndexCache.h"
#include "matching/LocalCaseDirectoryDocumentEvidenceReader.h"
#include "model/CaseCandidate.h"
#include "model/CaseDirectoryBinding.h"
#include "model/CaseDirectoryIndex.h"
#include "model/CaseNumberEvidence.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// Walks a case root and turns its folders into case candidates: case numbers and party names from
// folder names, the user's bindings, and case numbers from documents (file names, PDF text and, within
// a budget, text recognition of scans). A value of limits that only reads the file system; a copy may
// run on any thread.
class CaseDirectoryIndexer
{
public:
    // Deepest folder level that can become a candidate (a direct child of the root is level 1).
    int maximumDepth = 4;
    // Deepest level at which files are collected; folders at this level are not entered.
    int maximumDocumentDepth = 6;
    int maximumContentDocumentsPerDirectory = 8;
    int maximumOCRDocumentCount = 30;
    std::shared_ptr<const CaseDirectoryDocumentEvidenceReading> documentEvidenceReader =
        std::make_shared<const LocalCaseDirectoryDocumentEvidenceReader>();
    // What earlier runs read, so unchanged PDFs are not read again; none reads every PDF.
    std::shared_ptr<const CaseDirectoryIndexCache> indexCache {};
    // Told how many of the PDFs to read are done, from any thread, as they finish.
    std::function<void(int readCount, int totalCount)> progress {};
    // Once a stop is requested, no further folder is entered and no further PDF read or recognised, and
    // the run ends with CaseDirectoryIndexError's `stopped`; the cache keeps what it held.
    std::stop_token stopToken {};

    // Indexes the folder; blocks for as long as the walk and the document reads take. Symbolic links,
    // hidden items and packages are neither read nor entered; an item whose name is not UTF-8 is
    // skipped and listed in undecodablePaths. Throws CaseDirectoryIndexError.
    CaseDirectoryIndex index(const QString &rootPath, const QList<CaseDirectoryBinding> &bindings,
                             const QDateTime &now) const;
    // The same run on the shared pool, on a copy of this indexer, so the caller's thread stays free.
    QCoro::Task<CaseDirectoryIndex> indexConcurrently(QString rootPath, QList<CaseDirectoryBinding> bindings,
                                                      QDateTime now) const;

    // Bindings keyed by their stored path; later bindings of one path are merged into the earlier.
    static QHash<QString, CaseDirectoryBinding> bindingsByPath(const QList<CaseDirectoryBinding> &bindings);
    // Court documents (summons, judgments, notices, …) first, then by path.
    static bool documentReadOrder(const QString &firstPath, const QString &secondPath);
    // Entries with a recognisable number, each number in canonical form, once per number, source and
    // source name.
    static QList<CaseNumberEvidence> deduplicatedEvidence(const QList<CaseNumberEvidence> &evidence);
    // The first case number of each text, once each.
    static QStringList uniqueCaseNumbers(const QStringList &texts);
    // Plain string order by Unicode code points, as paths are ordered here.
    static bool pathLess(const QString &first, const QString &second);

private:
    // Throws `stopped` once a stop is requested.
    void throwIfStopped() const;
    // One folder at a candidate level.
    struct DirectorySeed {
        QString path {};
        QString folderName {};
        QStringList folderCaseNumbers {};
        QStringList folderPartyNames {};
        std::optional<CaseDirectoryBinding> binding {};

        bool hasIdentity() const
        {
            return !folderCaseNumbers.isEmpty() || !folderPartyNames.isEmpty() || binding.has_value();
        }
    };

    struct Walk;

    // Walks the open folder `directory` standing at `directoryPath`, entering sub-folders only through
    // descriptors relative to it.
    void walkDirectory(Walk &walk, int directory, const QString &directoryPath, int level) const;
    // What each (owner, PDF) gave, in the same order; at most maximumOCRDocumentCount recognised. A PDF
    // whose stamp is the one the cache kept is not read again; the cache then keeps this run's reads.
    QList<DocumentEvidenceResult> readDocuments(const QString &rootPath, const QList<std::pair<QString, QString>> &reads,
                                                const QHash<QString, FileChangeStamp> &stamps,
                                                qint64 startedAtMilliseconds) const;
    // Saves this run's readings of the PDFs it read as the cache, unless they are what it held.
    void keepReadings(const QString &rootPath, const QList<std::pair<QString, QString>> &reads,
                      const QHash<QString, FileChangeStamp> &stamps, qint64 startedAtMilliseconds,
                      const QHash<QString, CachedDocumentReading> &cached,
                      const QList<DocumentEvidenceResult> &textLayers,
                      const QHash<qsizetype, DocumentEvidenceResult> &recognitions) const;
    // As many threads as cores, shared by every indexing run.
    static QThreadPool &documentReadingPool();
    static std::optional<QString> owningDirectory(const QString &documentPath, const QString &rootPath,
                                                  const QHash<QString, DirectorySeed> &seeds,
                                                  const QSet<QString> &identityPaths);
    static std::optional<CaseCandidate> makeCandidate(const DirectorySeed &seed,
                                                      const QHash<QString, QList<CaseNumberEvidence>> &evidence);
};
