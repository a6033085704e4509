#pragma once

#include "documents/CourtLinkPolicy.h"
#include "documents/CourtPDFFetching.h"
#include "documents/NetworkCourtPDFFetcherConfiguration.h"
#include "platform/core/AbortingNetworkDeleter.h"
#include "platform/core/TaskScope.h"

#include <memory>

// Fetches court PDFs over https from the storage host only: every redirect hop and the final URL must
// pass the storage trust test, only HTTP 200 is accepted, and the size cap holds both for the
// declared length and for the bytes received. No cookies and no cache survive a fetch. The network
// layer works on its own thread; the awaiting caller's thread only waits. Fetches under way when the
// fetcher goes are aborted and end without coming back into it.
class NetworkCourtPDFFetcher final : public CourtPDFFetching
{
public:
    // Redirect hops followed before a fetch gives up.
    static constexpr int maximumRedirects = 16;

    explicit NetworkCourtPDFFetcher(NetworkCourtPDFFetcherConfiguration configuration = {});
    ~NetworkCourtPDFFetcher() override;

    QCoro::Task<QByteArray> fetch(QUrl url) override;

private:
    struct Transfer;
    struct HopResult;
    QCoro::Task<HopResult> fetchHop(QUrl url, std::shared_ptr<Transfer> transfer);

    NetworkCourtPDFFetcherConfiguration m_configuration;
    CourtLinkPolicy m_policy;
    std::unique_ptr<QNetworkAccessManager, AbortingNetworkDeleter> m_network;
    TaskScope m_tasks;
};
