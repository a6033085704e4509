#pragma once

#include "model/CaseCandidate.h"
#include "model/DeliveryTask.h"

#include <QString>

#include <optional>

// The party-match sheet's decisions, without widgets: the header line, the pre-filled names, when
// matching may start, each candidate's evidence line and what a party-name supplement leads to.
namespace PartyMatchRules {

QString title();
// The task's case number, or the fixed line when there is no task or no number.
QString headerSubtitle(const std::optional<DeliveryTask> &task);
// The task's party names joined by "、"; empty without a task or names.
QString prefilledPartyInput(const std::optional<DeliveryTask> &task);
// The button needs a non-blank input; submitting the field only needs no running action.
bool canPressStartMatching(const QString &partyInput, bool isWorking);
bool canSubmitPartyInput(bool isWorking);

struct CandidateEvidence {
    QString text {};
    QString symbol {};
    bool isConfirmed = false; // drawn in the positive colour, else the secondary text colour

    bool operator==(const CandidateEvidence &) const = default;
};

CandidateEvidence candidateEvidence(const CaseCandidate &candidate);
// "识别案号：" with the first two case numbers, or nothing when the folder names none.
std::optional<QString> candidateCaseNumbersLine(const CaseCandidate &candidate);
QString candidateCountText(qsizetype count);

// After a party-name supplement: the sheet either hands the task on and closes, or stays with a hint.
struct SupplementOutcome {
    bool resolves = false;
    std::optional<QString> message {};

    bool operator==(const SupplementOutcome &) const = default;
};

SupplementOutcome supplementOutcome(const DeliveryTask &returned, qsizetype candidateCount);

QString inputPlaceholder();
QString inputHint();
QString footerNote();

} // namespace PartyMatchRules
