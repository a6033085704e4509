#pragma once

#include "documents/CourtDocumentDownloadResult.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

// Turns a task's delivery link into staged PDFs.
class CourtDocumentDownloadServicing
{
public:
    virtual ~CourtDocumentDownloadServicing() = default;
    // Stops at the first failure and at cancellation. Throws CourtDownloadError and the stager's
    // file-system errors.
    virtual QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString deliveryLink, QUuid taskID) = 0;
};
