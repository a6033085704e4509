#pragma once

#include "documents/CourtDocumentDownloadResult.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <stop_token>

// Turns a task's delivery link into staged PDFs.
class CourtDocumentDownloadServicing
{
public:
    virtual ~CourtDocumentDownloadServicing() = default;
    // Stops at the first failure and at cancellation. Throws CourtDownloadError and the stager's
    // file-system errors.
    virtual QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString deliveryLink, QUuid taskID) = 0;
    // The same, ending with CancellationError at the next check once a stop is requested. A downloader
    // that cannot stop early runs to its end.
    virtual QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString deliveryLink, QUuid taskID,
                                                                       std::stop_token stopToken)
    {
        Q_UNUSED(stopToken);
        return downloadDocuments(std::move(deliveryLink), taskID);
    }
};
