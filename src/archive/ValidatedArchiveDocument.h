#pragma once

#include "model/DeliveryDocument.h"

#include <QString>

// One input document of an archive run that passed validation.
struct ValidatedArchiveDocument {
    DeliveryDocument document {}; // unchanged
    QString filename {};          // its name, proven to be a safe PDF file name
    QString sourcePath {};        // the staged file, standardized
    QString sha256 {};            // computed during validation, lower case

    bool operator==(const ValidatedArchiveDocument &) const = default;
};
