#pragma once

#include "model/DeliverySyncSummary.h"

// The end result of a processing run.
struct DeliveryAutomationSummary {
    DeliverySyncSummary sync {};
    int attemptedDownloadCount = 0;
    int archivedCount = 0;
    int failedProcessingCount = 0;
    bool wasCancelled = false;

    bool operator==(const DeliveryAutomationSummary &) const = default;
};
