#pragma once

#include "model/CaseArchiveCreatedFile.h"
#include "model/CaseArchiveRunResult.h"
#include "model/DeliveryDocument.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

// Copies a task's staged PDFs into one case folder without replacing anything; one call at a time,
// off the main thread.
class CaseDocumentArchiving
{
public:
    virtual ~CaseDocumentArchiving() = default;
    // `targetDirectory` lies at or below `authorizedRoot`; `stampDate` in `calendarZone` forms conflict
    // names. Throws CaseDocumentArchiveError.
    virtual QCoro::Task<CaseArchiveRunResult> archive(QUuid taskID, QList<DeliveryDocument> documents,
                                                      QString authorizedRoot, QString targetDirectory,
                                                      QDateTime stampDate, QTimeZone calendarZone) = 0;
    // Removes the files a run created, only while they are still exactly what it wrote.
    virtual QCoro::Task<> rollbackCreatedFiles(QList<CaseArchiveCreatedFile> createdFiles) = 0;
    // Removes the temporary and cut-short copies that runs killed midway left in any case folder, as
    // far as their records name them; gives the paths removed.
    virtual QCoro::Task<QStringList> removeLeftoversOfKilledRuns() = 0;
};
