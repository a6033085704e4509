/*
 * Passes each recognition on to the wrapped recognizer, unless its case number is the held one:
 * then it calls the callback and sleeps, so the caller gets no result while it waits.
 */
#include "HeldSummonsRecognizer.h"

#include <QCoroTimer>

#include <chrono>

HeldSummonsRecognizer::HeldSummonsRecognizer(std::shared_ptr<CourtSummonsRecognizing> recognizer,
                                             QString heldCaseNumber, std::function<void()> held)
    : m_recognizer(std::move(recognizer)), m_heldCaseNumber(std::move(heldCaseNumber)), m_held(std::move(held))
{
}

QCoro::Task<QList<CourtSummonsInformation>> HeldSummonsRecognizer::recognize(QList<DeliveryDocument> documents,
                                                                             std::optional<QString> caseNumber,
                                                                             std::optional<QString> courtName)
{
    // A request without a case number never equals the held one, even if that is empty, so it goes
    // straight through.
    if (caseNumber == m_heldCaseNumber) {
        m_held();
        // Longer than any launch lives: the test kills the program meanwhile.
        co_await QCoro::sleepFor(std::chrono::hours(24));
    }
    QCoro::Task<QList<CourtSummonsInformation>> recognition =
        m_recognizer->recognize(std::move(documents), std::move(caseNumber), std::move(courtName));
    co_return co_await std::move(recognition);
}
