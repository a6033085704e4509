#pragma once

#include "matching/DocumentEvidenceResult.h"

#include <QString>

// Reads the case numbers printed in one document of a case folder. Never throws: a file that cannot be
// read yields no evidence. Called from the indexing thread, so implementations keep no shared state.
class CaseDirectoryDocumentEvidenceReading
{
public:
    virtual ~CaseDirectoryDocumentEvidenceReading() = default;
    virtual DocumentEvidenceResult readEvidence(const QString &filePath, bool allowOCR) const = 0;
};
