#pragma once

#include "model/CourtSummonsInformation.h"
#include "model/DeliveryDocument.h"

#include <QCoroTask>
#include <QList>

#include <optional>

// Finds the summonses among one task's PDFs and reads their hearing data.
class CourtSummonsRecognizing
{
public:
    virtual ~CourtSummonsRecognizing() = default;

    // At most one summons per document, in document order; never throws. The task's case number and
    // court name are only fallbacks for what the text lacks.
    virtual QCoro::Task<QList<CourtSummonsInformation>> recognize(QList<DeliveryDocument> documents,
                                                                  std::optional<QString> caseNumber,
                                                                  std::optional<QString> courtName) = 0;
};
