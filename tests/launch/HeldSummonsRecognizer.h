#pragma once

#include "hearing/CourtSummonsRecognizing.h"

#include <QString>

#include <functional>
#include <memory>

// The program's recognizer, except that reading the documents of one case calls `held` and never ends:
// the launch then stands after the save of that task's documents and before the save of its summons, for
// a test to kill it there.
class HeldSummonsRecognizer final : public CourtSummonsRecognizing
{
public:
    HeldSummonsRecognizer(std::shared_ptr<CourtSummonsRecognizing> recognizer, QString heldCaseNumber,
                          std::function<void()> held);

    QCoro::Task<QList<CourtSummonsInformation>> recognize(QList<DeliveryDocument> documents,
                                                          std::optional<QString> caseNumber,
                                                          std::optional<QString> courtName) override;

private:
    std::shared_ptr<CourtSummonsRecognizing> m_recognizer;
    QString m_heldCaseNumber;
    std::function<void()> m_held;
};
