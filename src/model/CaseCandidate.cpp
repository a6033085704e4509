/*
 * Keeps only the evidence whose source isDocumentEvidence accepts, so folder names and user
 * confirmations drop out.
 */
#include "CaseCandidate.h"

QList<CaseNumberEvidence> CaseCandidate::documentCaseNumberEvidence() const
{
    QList<CaseNumberEvidence> documentEvidence;
    for (const CaseNumberEvidence &entry : caseNumberEvidence) {
        if (isDocumentEvidence(entry.source))
            documentEvidence.append(entry);
    }
    return documentEvidence;
}
