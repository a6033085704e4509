#pragma once

#include "hearing/CourtSummonsRecognizing.h"
#include "platform/core/SerialExecutor.h"

// Reads summonses from the PDF text layer, or by text recognition on rendered pages for a document
// named a summons whose text layer is nearly empty. Serves one call at a time, off the main thread.
class LiveCourtSummonsRecognizer final : public CourtSummonsRecognizing
{
public:
    // The limits apply to every document: pages read, and characters of text kept.
    LiveCourtSummonsRecognizer(int maximumPageCount, int maximumTextLength);

    QCoro::Task<QList<CourtSummonsInformation>> recognize(QList<DeliveryDocument> documents,
                                                          std::optional<QString> caseNumber,
                                                          std::optional<QString> courtName) override;

    int maximumPageCount() const { return m_maximumPageCount; }
    int maximumTextLength() const { return m_maximumTextLength; }

private:
    const int m_maximumPageCount;
    const int m_maximumTextLength;
    SerialExecutor m_executor;
};
