#pragma once

#include "documents/CourtDocumentDownloadResult.h"
#include "model/DeliveryTaskSource.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// Lays a body-only court notice out as an A4 PDF and stages it like a fetched court PDF.
class CourtMessagePDFRendering
{
public:
    virtual ~CourtMessagePDFRendering() = default;
    // One staged document; its name among the duplicates when the same file was staged before. A text the
    // user pasted is said to be one, never a message from the court's sender.
    // Throws CourtDownloadError, and the stager's file-system errors.
    virtual QCoro::Task<CourtDocumentDownloadResult> render(QUuid taskID, qint64 messageRowID, QDateTime receivedAt, QString sender,
                                               std::optional<QString> courtName, std::optional<QString> caseNumber,
                                               QString documentTitle, QString messageBody,
                                               DeliveryTaskSource source = DeliveryTaskSource::messages) = 0;
};
