/*
 * Maps each match basis to its Chinese display label.
 */
#include "model/CaseMatchBasisLabel.h"

// The labels are for people; rawValue gives the fixed identifier. With no default, a compiler can
// flag a basis left without a label.
QString matchBasisLabel(CaseMatchBasis basis)
{
    switch (basis) {
    case CaseMatchBasis::caseNumber:
        return QStringLiteral("案号唯一匹配");
    case CaseMatchBasis::caseNumberAndParty:
        return QStringLiteral("案号与当事人共同匹配");
    case CaseMatchBasis::partyNames:
        return QStringLiteral("当事人唯一匹配");
    case CaseMatchBasis::manualSelection:
        return QStringLiteral("人工选择案件");
    case CaseMatchBasis::manualArchiveDirectory:
        return QStringLiteral("本案独立目录");
    }
    Q_UNREACHABLE();
}
