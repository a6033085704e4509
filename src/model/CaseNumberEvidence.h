#pragma once

#include "model/CaseNumberEvidenceSource.h"

#include <QString>

#include <optional>

// A case number of a candidate folder with where it was seen.
struct CaseNumberEvidence {
    QString caseNumber {};
    CaseNumberEvidenceSource source = CaseNumberEvidenceSource::folderName;
    std::optional<QString> sourceName {}; // the file or folder the number was read from

    bool operator==(const CaseNumberEvidence &) const = default;
};
