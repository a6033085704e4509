/*
 * Picks the case folder a delivery belongs to from a list of candidates. The canonical case number
 * is looked up first: a single hit is settled by whether the folder may be confirmed, several hits
 * are narrowed by party names, and no hit falls back to party names over the whole list. Both name
 * searches end in the same ranking, which favours the folder sharing the most names. The number
 * and name lookups live in one per-thread record that is rebuilt when another list is passed, so
 * repeated evaluations against one list reuse it.
 */
#include "CaseMatchEvaluation.h"

#include "model/CaseNumberExtraction.h"
#include "matching/PartyNameExtraction.h"
#include "platform/core/TextRules.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>

namespace {
// The folders by canonical case number and by party name, for the candidate list last evaluated on
// this thread. A re-index evaluates every waiting task against one list: reading the folders' names
// once per list instead of once per task keeps that linear in the tasks.
struct CandidateLookup {
    // Holds the list's data, so while it is here no other list can have its address.
    QList<CaseCandidate> candidates;
    // Values are indexes into `candidates`, in list order. A folder with two numbers stands under
    // both, and a number shared by two folders lists both positions.
    QHash<QString, QList<qsizetype>> positionsByNumber;
    // The folders' names in comparison form; read at the list's first match by party names.
    std::optional<QHash<QString, QList<qsizetype>>> positionsByPartyName;
};

// The reference is to this thread's one record, so a later call with a different list changes what
// it refers to.
CandidateLookup &lookupFor(const QList<CaseCandidate> &candidates)
{
    thread_local CandidateLookup lookup;
    // Address and size stand in for comparing contents. The copy held in the record shares the
    // list's data, so a caller that edits its list detaches to a new block and is noticed here. An
    // empty list on a fresh record needs no build, as the empty maps are already right.
    if (lookup.candidates.constData() != candidates.constData() || lookup.candidates.size() != candidates.size()) {
        lookup.candidates = candidates;
        lookup.positionsByNumber.clear();
        // Old name positions would index into the new list; they are rebuilt only when names are
        // next needed.
        lookup.positionsByPartyName.reset();
        for (qsizetype position = 0; position < candidates.size(); ++position) {
            for (const QString &number : CaseMatchEvaluation::candidateCaseNumbers(candidates[position]))
                lookup.positionsByNumber[number].append(position);
        }
    }
    return lookup;
}

const QHash<QString, QList<qsizetype>> &candidatePositionsByPartyName(const QList<CaseCandidate> &candidates)
{
    // Must come before the test below: it drops the name positions if they belong to another list.
    CandidateLookup &lookup = lookupFor(candidates);
    if (!lookup.positionsByPartyName) {
        QHash<QString, QList<qsizetype>> positions;
        for (qsizetype position = 0; position < candidates.size(); ++position) {
            for (const QString &name : PartyNameExtraction::uniquePartyNames(candidates[position].partyNames))
                positions[name].append(position);
        }
        // Stored only once complete, so an exception during the build leaves the optional empty
        // and the next call starts over.
        lookup.positionsByPartyName = std::move(positions);
    }
    return *lookup.positionsByPartyName;
}

// A folder and the delivery's names it shares, in the delivery's order.
struct SharedNames {
    // Points into the list being matched, so an entry must not outlive that list.
    const CaseCandidate *candidate;
    QStringList names;
};

// The folders sharing the most names win; `shared` holds every folder sharing any, in the list's order.
CaseMatchEvaluation mostSharedNames(const QList<SharedNames> &shared)
{
    // Also guards the `max_element` below, whose result could not be dereferenced for an empty
    // list.
    if (shared.isEmpty())
        return {.result = CaseMatchResult::none(QStringLiteral("当事人未在案件目录中形成匹配"))};

    const qsizetype mostShared =
        std::max_element(shared.cbegin(), shared.cend(), [](const SharedNames &first, const SharedNames &second) {
            return first.names.size() < second.names.size();
        })->names.size();
    // With shared counts of 2, 1 and 2, `mostShared` is 2 and the first and third folders remain,
    // which is a tie.
    QList<SharedNames> best;
    std::copy_if(shared.cbegin(), shared.cend(), std::back_inserter(best),
                 [mostShared](const SharedNames &entry) { return entry.names.size() == mostShared; });

    if (best.size() == 1) {
        const CaseCandidate &candidate = *best.first().candidate;
        // Sharing names is not enough for a unique result: the folder must also be confirmed by
        // the user or carry a case number. Otherwise it is offered as an ambiguous result holding
        // one folder.
        if (candidate.isUserConfirmed || !CaseMatchEvaluation::candidateCaseNumbers(candidate).isEmpty())
            return {.result = CaseMatchResult::unique(candidate),
                    .basis = CaseMatchBasis::partyNames,
                    .matchedPartyNames = best.first().names};
        return {.result = CaseMatchResult::ambiguous({candidate})};
    }
    QList<CaseCandidate> tied;
    for (const SharedNames &entry : std::as_const(best))
        tied.append(*entry.candidate);
    return {.result = CaseMatchResult::ambiguous(tied)};
}

// The same as matchByPartyNames over the whole list, through the folders looked up by each name.
CaseMatchEvaluation matchByIndexedPartyNames(const QStringList &partyNames, const QList<CaseCandidate> &candidates)
{
    if (partyNames.isEmpty())
        return {.result = CaseMatchResult::none(QStringLiteral("没有可用于匹配的当事人"))};
    const QHash<QString, QList<qsizetype>> &positions = candidatePositionsByPartyName(candidates);
    // Ordered by position, so the folders come out in list order, as they do from the linear scan
    // in `matchByPartyNames`.
    std::map<qsizetype, QStringList> namesByPosition;
    for (const QString &name : partyNames) {
        const auto found = positions.constFind(name);
        if (found == positions.cend())
            continue;
        // Walking the delivery's names in the outer loop keeps each folder's shared names in the
        // delivery's order.
        for (const qsizetype position : *found)
            namesByPosition[position].append(name);
    }
    QList<SharedNames> shared;
    shared.reserve(qsizetype(namesByPosition.size()));
    for (auto &[position, names] : namesByPosition)
        shared.append({&candidates[position], std::move(names)});
    return mostSharedNames(shared);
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
    // Folder names pass through the same function, so plain string equality is enough when the two
    // sides are compared.
    const QStringList deliveryNames = PartyNameExtraction::uniquePartyNames(partyNames);
    // A number that is blank after trimming counts as absent, both for the lookup and for the
    // reason given at the end.
    const QString trimmedNumber = caseNumber ? TextRules::trimmed(*caseNumber) : QString();
    const bool hasCaseNumber = !trimmedNumber.isEmpty();

    if (hasCaseNumber) {
        const QString key = CaseNumberExtraction::normalizedCaseNumber(trimmedNumber);
        QList<CaseCandidate> hits;
        for (const qsizetype position : lookupFor(candidates).positionsByNumber.value(key))
            hits.append(candidates[position]);
        if (hits.size() == 1) {
            // The number alone decides here; party names that disagree are not consulted.
            if (isConfirmable(hits.first()))
                return {.result = CaseMatchResult::unique(hits.first()), .basis = CaseMatchBasis::caseNumber};
            return {.result = CaseMatchResult::ambiguous(hits)};
        }
        if (hits.size() > 1) {
            // Only the folders sharing the number compete, so one without it cannot win on names.
            // The linear version is used because looking up `hits` would displace the record kept
            // for the whole list.
            CaseMatchEvaluation byParty = matchByPartyNames(deliveryNames, hits);
            if (byParty.result.kind == CaseMatchResult::Kind::unique) {
                byParty.basis = CaseMatchBasis::caseNumberAndParty;
                return byParty;
            }
            // Every folder with the number is offered, not just those tied on names: if three
            // share it and two tie, all three are returned.
            return {.result = CaseMatchResult::ambiguous(hits)};
        }
    }

    // Reached without a number or when no folder has it. An ambiguous outcome is returned too, so
    // the user can choose among the folders found.
    CaseMatchEvaluation byParty = matchByIndexedPartyNames(deliveryNames, candidates);
    if (byParty.result.kind != CaseMatchResult::Kind::none)
        return byParty;
    return {.result = CaseMatchResult::none(noMatchReason(hasCaseNumber, !deliveryNames.isEmpty()))};
}

CaseMatchEvaluation CaseMatchEvaluation::matchByPartyNames(const QStringList &partyNames,
                                                           const QList<CaseCandidate> &candidates)
{
    if (partyNames.isEmpty())
        return {.result = CaseMatchResult::none(QStringLiteral("没有可用于匹配的当事人"))};

    QList<SharedNames> shared;
    for (const CaseCandidate &candidate : candidates) {
        const QStringList folderNames = PartyNameExtraction::uniquePartyNames(candidate.partyNames);
        // The set is only for membership tests; the loop over `partyNames` decides the order of
        // the result.
        const QSet<QString> folderNameSet(folderNames.cbegin(), folderNames.cend());
        QStringList names;
        for (const QString &name : partyNames) {
            if (folderNameSet.contains(name))
                names.append(name);
        }
        if (!names.isEmpty())
            shared.append({&candidate, names});
    }
    return mostSharedNames(shared);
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
    // Numbers read from documents count only together with a party name; a folder with just one of
    // the two is left to the user.
    return !candidate.partyNames.isEmpty() && !candidate.documentCaseNumberEvidence().isEmpty();
}
