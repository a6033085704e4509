/*
 * Names the places a case number can be seen, gives each a fixed text, and separates evidence
 * found in documents from the rest. CaseCandidate filters its evidence with that last test.
 */
#pragma once

#include <QString>

#include <array>

// Where a case number of a candidate folder was seen. The three document sources count as document evidence.
enum class CaseNumberEvidenceSource { folderName, documentFileName, documentText, documentOCR, userConfirmed };

inline QString rawValue(CaseNumberEvidenceSource source)
{
    switch (source) {
    case CaseNumberEvidenceSource::folderName:
        return QStringLiteral("folderName");
    case CaseNumberEvidenceSource::documentFileName:
        return QStringLiteral("documentFileName");
    case CaseNumberEvidenceSource::documentText:
        return QStringLiteral("documentText");
    case CaseNumberEvidenceSource::documentOCR:
        return QStringLiteral("documentOCR");
    case CaseNumberEvidenceSource::userConfirmed:
        return QStringLiteral("userConfirmed");
    }
    Q_UNREACHABLE();
}

// The parameter serves overload selection only. The list follows the declaration order and has to
// grow with the enum.
constexpr std::array<CaseNumberEvidenceSource, 5> allCasesOf(CaseNumberEvidenceSource)
{
    return {CaseNumberEvidenceSource::folderName, CaseNumberEvidenceSource::documentFileName,
            CaseNumberEvidenceSource::documentText, CaseNumberEvidenceSource::documentOCR,
            CaseNumberEvidenceSource::userConfirmed};
}

// folderName and userConfirmed give false. A new source also gives false until it is named here,
// and no compiler warning points that out, unlike in a switch.
inline bool isDocumentEvidence(CaseNumberEvidenceSource source)
{
    return source == CaseNumberEvidenceSource::documentFileName || source == CaseNumberEvidenceSource::documentText
        || source == CaseNumberEvidenceSource::documentOCR;
}
