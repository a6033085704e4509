#pragma once

#include "model/CaseArchiveCreatedFile.h"
#include "model/CaseArchiveDocumentAction.h"
#include "model/DeliveryDocument.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

// What one run of the archiver returns.
struct CaseArchiveRunResult {
    QList<DeliveryDocument> filedDocuments {}; // one per input document, in input order
    QStringList duplicateFilenames {};         // in input order
    QStringList conflictFilenames {};          // in input order
    QList<CaseArchiveCreatedFile> createdFiles {}; // in creation order; the input of a rollback
    QHash<QUuid, CaseArchiveDocumentAction> documentActions {}; // by input document id
    QStringList removedLeftoverFilenames {}; // temporary files an earlier, killed run left in the folder

    bool operator==(const CaseArchiveRunResult &) const = default;
};
