#pragma once

#include "documents/CourtDocumentDownloadServicing.h"
#include "documents/CourtDocumentManifestDiscovering.h"
#include "documents/CourtLinkPolicy.h"
#include "documents/CourtPDFFetching.h"
#include "documents/SecurePDFStager.h"
#include "platform/core/SerialExecutor.h"
#include "platform/core/TaskScope.h"

#include <memory>
#include <stop_token>

// Checks the delivery link, lets the page session list the documents, then fetches and stages them
// one at a time, stopping at the first failure. Files staged before a failure stay staged. Main thread; each
// staging, with its flushes, on the downloader's own thread. A download whose downloader is gone ends at its
// next step with TaskScope::OwnerGone.
class NativeCourtDocumentDownloader final : public CourtDocumentDownloadServicing
{
public:
    // 500 MiB: the most one download may fetch, summed over its documents.
    static constexpr qint64 defaultMaximumBatchByteCount = 524288000;

    NativeCourtDocumentDownloader(std::shared_ptr<CourtDocumentManifestDiscovering> discoverer,
                                  std::shared_ptr<CourtPDFFetching> fetcher, SecurePDFStager stager,
                                  CourtLinkPolicy policy = CourtLinkPolicy(),
                                  qint64 maximumBatchByteCount = defaultMaximumBatchByteCount);

    QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString deliveryLink, QUuid taskID) override;
    // A stop request ends the page session, or throws CancellationError before the next fetch; a fetch
    // or a staging under way runs to its end.
    QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString deliveryLink, QUuid taskID,
                                                               std::stop_token stopToken);

private:
    std::shared_ptr<CourtDocumentManifestDiscovering> m_discoverer;
    std::shared_ptr<CourtPDFFetching> m_fetcher;
    SecurePDFStager m_stager;
    CourtLinkPolicy m_policy;
    qint64 m_maximumBatchByteCount;
    // Before the scope: a staging under way finishes before the rest goes.
    SerialExecutor m_stagingLane;
    TaskScope m_tasks;
};
