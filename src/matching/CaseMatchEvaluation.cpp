#include "CaseMatchEvaluation.h"

#include "model/CaseNumberExtraction.h"
#include "matching/PartyNameExtraction.h"
#include "platform/core/TextRules.h"

#include <QHash>

#include <algorithm>

namespace {
// The folders by canonical case number, for the candidate list last evaluated on this thread. A
// re-index evaluates every waiting task against one list: reading the folders' names once per list
// instead of once per task keeps that linear in the tasks.
struct CandidatesByNumber {
    // Holds the list's data, so while it is here no other list can have its address.
    QList<CaseCandidate> candidates;
    QHash<QString, QList<qsizetype>> positions;
};

const QHash<QString, QList<qsizetype>> &candidatePositionsByNumber(const QList<CaseCandidate> &candidates)
{
    thread_local CandidatesByNumber index;
    if (index.candidates.constData() != candidates.constData() || index.candidates.size() != candidates.size()) {
        index.candidates = candidates;
        index.positions.clear();
        for (qsizetype position = 0; position < candidates.size(); ++position) {
            for (const QString &number : CaseMatchEvaluation::candidateCaseNumbers(candidates[position]))
                index.positions[number].append(position);
        }
    }
    return index.positions;
}

QString noMatchReason(bool hasCaseNumber, bool hasPartyNames)
{
    if (hasCaseNumber && hasPartyNames)
        return QStringLiteral("案号与当事人均未在案件目录中形成匹配");
    if (hasCaseNumber)
        return QStringLiteral("案件目录中未找到该案号；短信中未识别到可用于补充匹配的当事人");
    if (hasPartyNames)
        return QStringLiteral("当事人未在案件目录中形成匹配");
    return QStringLiteral("短信中没有可确认的案号或当事人");
}
}

CaseMatchEvaluation CaseMatchEvaluation::evaluate(const std::optional<QString> &caseNumber,
                                                  const QStringList &partyNames,
                                                  const QList<CaseCandidate> &candidates)
{
    const QStringList deliveryNames = PartyNameExtraction::uniquePartyNames(partyNames);
    const QString trimmedNumber = caseNumber ? TextRules::trimmed(*caseNumber) : QString();
    const bool hasCaseNumber = !trimmedNumber.isEmpty();

    if (hasCaseNumber) {
        const QString key = CaseNumberExtraction::normalizedCaseNumber(trimmedNumber);
        QList<CaseCandidate> hits;
        for (const qsizetype position : candidatePositionsByNumber(candidates).value(key))
            hits.append(candidates[position]);
        if (hits.size() == 1) {
            if (isConfirmable(hits.first()))
                return {.result = CaseMatchResult::unique(hits.first()), .basis = CaseMatchBasis::caseNumber};
            return {.result = CaseMatchResult::ambiguous(hits)};
        }
        if (hits.size() > 1) {
            CaseMatchEvaluation byParty = matchByPartyNames(deliveryNames, hits);
            if (byParty.result.kind == CaseMatchResult::Kind::unique) {
                byParty.basis = CaseMatchBasis::caseNumberAndParty;
                return byParty;
            }
            return {.result = CaseMatchResult::ambiguous(hits)};
        }
    }

    CaseMatchEvaluation byParty = matchByPartyNames(deliveryNames, candidates);
    if (byParty.result.kind != CaseMatchResult::Kind::none)
        return byParty;
    return {.result = CaseMatchResult::none(noMatchReason(hasCaseNumber, !deliveryNames.isEmpty()))};
}

CaseMatchEvaluation CaseMatchEvaluation::matchByPartyNames(const QStringList &partyNames,
                                                           const QList<CaseCandidate> &candidates)
{
    if (partyNames.isEmpty())
        return {.result = CaseMatchResult::none(QStringLiteral("没有可用于匹配的当事人"))};

    struct Entry {
        const CaseCandidate *candidate;
        QStringList sharedNames;
    };
    QList<Entry> entries;
    for (const CaseCandidate &candidate : candidates) {
        const QStringList folderNames = PartyNameExtraction::uniquePartyNames(candidate.partyNames);
        const QSet<QString> folderNameSet(folderNames.cbegin(), folderNames.cend());
        QStringList shared;
        for (const QString &name : partyNames) {
            if (folderNameSet.contains(name))
                shared.append(name);
        }
        if (!shared.isEmpty())
            entries.append({&candidate, shared});
    }
    if (entries.isEmpty())
        return {.result = CaseMatchResult::none(QStringLiteral("当事人未在案件目录中形成匹配"))};

    const qsizetype mostShared =
        std::max_element(entries.cbegin(), entries.cend(), [](const Entry &first, const Entry &second) {
            return first.sharedNames.size() < second.sharedNames.size();
        })->sharedNames.size();
    QList<Entry> best;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(best),
                 [mostShared](const Entry &entry) { return entry.sharedNames.size() == mostShared; });

    if (best.size() == 1) {
        const CaseCandidate &candidate = *best.first().candidate;
        if (candidate.isUserConfirmed || !candidateCaseNumbers(candidate).isEmpty())
            return {.result = CaseMatchResult::unique(candidate),
                    .basis = CaseMatchBasis::partyNames,
                    .matchedPartyNames = best.first().sharedNames};
        return {.result = CaseMatchResult::ambiguous({candidate})};
    }
    QList<CaseCandidate> tied;
    for (const Entry &entry : std::as_const(best))
        tied.append(*entry.candidate);
    return {.result = CaseMatchResult::ambiguous(tied)};
}

QSet<QString> CaseMatchEvaluation::candidateCaseNumbers(const CaseCandidate &candidate)
{
    QSet<QString> numbers;
    for (const QString &number : CaseNumberExtraction::caseNumbers(candidate.folderName))
        numbers.insert(CaseNumberExtraction::normalizedCaseNumber(number));
    for (const QString &number : candidate.caseNumbers)
        numbers.insert(CaseNumberExtraction::normalizedCaseNumber(number));
    return numbers;
}

bool CaseMatchEvaluation::isConfirmable(const CaseCandidate &candidate)
{
    if (candidate.isUserConfirmed)
        return true;
    if (!CaseNumberExtraction::caseNumbers(candidate.folderName).isEmpty())
        return true;
    return !candidate.partyNames.isEmpty() && !candidate.documentCaseNumberEvidence().isEmpty();
}
