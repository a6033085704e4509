/*
 * Turns one delivery link into a list of staged PDFs with their total size and the names of
 * duplicates. The link is validated before discovery, and each document is then fetched, measured
 * and staged before the next is begun. Awaited work goes through m_tasks, while staging itself
 * runs on m_stagingLane.
 */
#include "NativeCourtDocumentDownloader.h"

#include "documents/CancellationError.h"
#include "model/CourtDownloadError.h"

#include <QDateTime>
#include <QTimeZone>

NativeCourtDocumentDownloader::NativeCourtDocumentDownloader(std::shared_ptr<CourtDocumentManifestDiscovering> discoverer,
                                                             std::shared_ptr<CourtPDFFetching> fetcher,
                                                             SecurePDFStager stager, CourtLinkPolicy policy,
                                                             qint64 maximumBatchByteCount)
    : m_discoverer(std::move(discoverer))
    , m_fetcher(std::move(fetcher))
    , m_stager(std::move(stager))
    , m_policy(std::move(policy))
    , m_maximumBatchByteCount(maximumBatchByteCount)
{
}

QCoro::Task<CourtDocumentDownloadResult> NativeCourtDocumentDownloader::downloadDocuments(QString deliveryLink,
                                                                                         QUuid taskID)
{
    // A default stop_token has no stop state, so a download started this way cannot be stopped by
    // request.
    return downloadDocuments(std::move(deliveryLink), taskID, std::stop_token());
}

// The link and token are taken by value: the coroutine keeps its own copies across every
// suspension, whatever the caller does with its own.
QCoro::Task<CourtDocumentDownloadResult> NativeCourtDocumentDownloader::downloadDocuments(QString deliveryLink,
                                                                                         QUuid taskID,
                                                                                         std::stop_token stopToken)
{
    const QUrl pageURL = m_policy.validatedSourceURL(deliveryLink);
    const QList<CourtRemoteDocument> remoteDocuments =
        co_await m_tasks.bound(m_discoverer->discoverDocuments(pageURL, stopToken));
    // An empty list is an error, so a returned result holds at least one document.
    if (remoteDocuments.isEmpty())
        throw CourtDownloadError(CourtDownloadError::Case::emptyManifest);

    CourtDocumentDownloadResult result;
    for (qsizetype index = 0; index < remoteDocuments.size(); ++index) {
        if (stopToken.stop_requested())
            throw CancellationError();
        const CourtRemoteDocument remote = remoteDocuments[index];
        QCoro::Task<QByteArray> fetching = m_fetcher->fetch(remote.remoteURL);
        const QByteArray data = co_await m_tasks.bound(std::move(fetching));
        // Tested before staging, so the document that passes the limit is not staged. With the
        // default of 524288000 bytes, 400 MiB already staged plus 100 MiB is accepted, and one
        // byte more throws.
        if (result.totalBytes + data.size() > m_maximumBatchByteCount)
            throw CourtDownloadError(CourtDownloadError::Case::batchTooLarge);
        // The lambda runs on another thread and therefore owns copies of all it needs. The receipt
        // time is taken anew for each document, when its staging is queued.
        QCoro::Task<StagedPDFOutcome> staging =
            m_stagingLane.run([stager = m_stager, data, filename = remote.filename, taskID,
                               receivedAt = QDateTime::currentDateTime(), zone = QTimeZone::systemTimeZone()] {
                return stager.stage(data, filename, taskID, receivedAt, zone);
            });
        const StagedPDFOutcome outcome = co_await m_tasks.bound(std::move(staging));
        result.documents.append(outcome.document);
        result.totalBytes += outcome.byteCount;
        // A duplicate still appears in the documents and in the byte total; this list only marks
        // it by name.
        if (outcome.wasDuplicate)
            result.duplicateNames.append(outcome.document.name);
    }
    co_return result;
}
