#pragma once

#include "model/DeliveryDocument.h"
#include "platform/files/FileChangeStamp.h"

#include <QString>

#include <optional>

// One input document of an archive run that passed validation.
struct ValidatedArchiveDocument {
    DeliveryDocument document {}; // unchanged
    QString filename {};          // its name, proven to be a safe PDF file name
    QString sourcePath {};        // the staged file, standardized
    QString sha256 {};            // computed during validation, lower case
    // The source's stamp while its digest was taken, when it had not changed for a while before: a
    // source that still shows it holds the same bytes, and its copy needs no digest of its own.
    std::optional<FileChangeStamp> settledStamp {};

    bool operator==(const ValidatedArchiveDocument &) const = default;
};
