#pragma once

#include "model/DeliveryTaskStatus.h"

#include <QUuid>

// What a pasted-message import reports.
struct PastedMessageImportResult {
    QUuid taskID {}; // the task created, or the existing one for a duplicate
    DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
    bool wasDuplicate = false;

    bool operator==(const PastedMessageImportResult &) const = default;
};
