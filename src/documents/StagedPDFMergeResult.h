#pragma once

#include <QString>
#include <QStringList>

// The merged PDF of one task's staged documents.
struct StagedPDFMergeResult {
    QString outputPath {};
    QString outputSHA256 {}; // 64 lower-case hexadecimal digits
    QStringList sourceDocumentNames {}; // in merge order
    int pageCount = 0;
    bool reusedExistingOutput = false; // an identical merged file was already there

    bool operator==(const StagedPDFMergeResult &) const = default;
};
