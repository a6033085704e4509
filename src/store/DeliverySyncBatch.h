#pragma once

#include "model/DeliverySyncSummary.h"
#include "model/DeliveryTask.h"

#include <QList>

// The new tasks of one synchronisation or one pasted message, with their counts.
struct DeliverySyncBatch {
    QList<DeliveryTask> importedTasks {}; // newest message first
    DeliverySyncSummary summary {};

    bool operator==(const DeliverySyncBatch &) const = default;
};
