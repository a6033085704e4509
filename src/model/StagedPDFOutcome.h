#pragma once

#include "model/DeliveryDocument.h"

// The result of staging one PDF.
struct StagedPDFOutcome {
    DeliveryDocument document {}; // the staged file, or the existing one for a duplicate
    bool wasDuplicate = false;    // the same name and SHA-256 were already staged
    qint64 byteCount = 0;         // length of the data handed in, also for a duplicate

    bool operator==(const StagedPDFOutcome &) const = default;
};
