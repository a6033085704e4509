#pragma once

#include "documents/StagedPDFMergeResult.h"
#include "model/DeliveryDocument.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <QUuid>

// Merges a task's staged PDFs into one PDF in the same staging folder; one call at a time, off the
// main thread.
class StagedPDFMerging
{
public:
    virtual ~StagedPDFMerging() = default;
    // `now` in `calendarZone` stamps a conflict name. Throws StagedPDFMergeError.
    virtual QCoro::Task<StagedPDFMergeResult> mergeStagedPDFs(QUuid taskID, QList<DeliveryDocument> documents,
                                                              QDateTime now, QTimeZone calendarZone) = 0;
};
