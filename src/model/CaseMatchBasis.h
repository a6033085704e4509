/*
 * Lists the ways a case folder can be matched and gives each a fixed text; the wording for users
 * comes from matchBasisLabel instead.
 */
#pragma once

#include <QString>

#include <array>

// How a task's case folder was found.
enum class CaseMatchBasis { caseNumber, caseNumberAndParty, partyNames, manualSelection, manualArchiveDirectory };

// These texts equal the enumerator names but are separate literals, so renaming an enumerator does
// not change them.
inline QString rawValue(CaseMatchBasis basis)
{
    switch (basis) {
    case CaseMatchBasis::caseNumber:
        return QStringLiteral("caseNumber");
    case CaseMatchBasis::caseNumberAndParty:
        return QStringLiteral("caseNumberAndParty");
    case CaseMatchBasis::partyNames:
        return QStringLiteral("partyNames");
    case CaseMatchBasis::manualSelection:
        return QStringLiteral("manualSelection");
    case CaseMatchBasis::manualArchiveDirectory:
        return QStringLiteral("manualArchiveDirectory");
    }
    Q_UNREACHABLE();
}

// The argument's value is ignored. A new basis has to be added here and the array size raised, as
// well as in rawValue and matchBasisLabel.
constexpr std::array<CaseMatchBasis, 5> allCasesOf(CaseMatchBasis)
{
    return {CaseMatchBasis::caseNumber, CaseMatchBasis::caseNumberAndParty, CaseMatchBasis::partyNames,
            CaseMatchBasis::manualSelection, CaseMatchBasis::manualArchiveDirectory};
}
