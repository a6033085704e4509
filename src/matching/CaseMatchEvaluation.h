#pragma once

#include "model/CaseCandidate.h"
#include "model/CaseMatchBasis.h"
#include "model/CaseMatchResult.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Which indexed case folder one delivery belongs to: the case number decides first, party names break
// ties between folders that share it and stand alone when it finds none. Unique only when the folder
// carries enough identity to archive into without asking. Pure; never fails.
struct CaseMatchEvaluation {
    CaseMatchResult result {};
    // Set only with a unique result.
    std::optional<CaseMatchBasis> basis {};
    // The delivery's names the chosen folder shares, in the delivery's order; only for the party bases.
    QStringList matchedPartyNames {};

    bool operator==(const CaseMatchEvaluation &) const = default;

    static CaseMatchEvaluation evaluate(const std::optional<QString> &caseNumber, const QStringList &partyNames,
                                        const QList<CaseCandidate> &candidates);
    // Names already in comparison form; the folder sharing the most of them wins.
    static CaseMatchEvaluation matchByPartyNames(const QStringList &partyNames,
                                                 const QList<CaseCandidate> &candidates);
    // The canonical case numbers of the folder's name together with its indexed numbers.
    static QSet<QString> candidateCaseNumbers(const CaseCandidate &candidate);
    // Whether a folder the case number alone points to may be matched without the user.
    static bool isConfirmable(const CaseCandidate &candidate);
};
