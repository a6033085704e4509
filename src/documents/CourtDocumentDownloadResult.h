#pragma once

#include "model/DeliveryDocument.h"

#include <QList>
#include <QStringList>

// What one download of a task's delivery link staged.
struct CourtDocumentDownloadResult {
    QList<DeliveryDocument> documents {}; // in download order
    QStringList duplicateNames {};        // names of the documents that were already staged, same order
    qint64 totalBytes = 0;

    bool operator==(const CourtDocumentDownloadResult &) const = default;
};
