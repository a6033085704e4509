#pragma once

#include "model/CaseCandidate.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// The result of one indexing run of the case root.
struct CaseDirectoryIndex {
    QString rootPath {};
    QList<CaseCandidate> candidates {};
    int scannedDirectoryCount = 0;
    int scannedDocumentCount = 0;
    int ocrDocumentCount = 0;                // documents that went through text recognition
    int documentEvidenceDirectoryCount = 0;  // folders that yielded document evidence
    // Items left out because their names are not UTF-8 (unpacked archives often carry GBK names);
    // shown with replacement characters.
    QStringList undecodablePaths {};
    QDateTime indexedAt {};

    bool operator==(const CaseDirectoryIndex &) const = default;
};
