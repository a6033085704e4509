#pragma once

#include "model/CaseNumberEvidence.h"

#include <QList>

// What reading one document produced: its case-number evidence and whether text recognition ran and
// gave text (counted against the indexing run's recognition budget even when it found no number).
struct DocumentEvidenceResult {
    QList<CaseNumberEvidence> evidence {};
    bool usedOCR = false;
    // Read without recognition, and the text layer was too thin to rule out that recognition would add
    // something: worth reading again when the budget allows.
    bool needsRecognition = false;

    bool operator==(const DocumentEvidenceResult &) const = default;
};
