#pragma once

#include "model/DeliveryProcessingScope.h"

// The counts of one synchronisation.
struct DeliverySyncSummary {
    DeliveryProcessingScope scope = DeliveryProcessingScope::newMessages;
    int fetchedCount = 0;   // messages read
    int importedCount = 0;  // new tasks
    int duplicateCount = 0; // row IDs already known or repeated within the read
    int readyCount = 0;     // new tasks ready to download
    int reviewCount = 0;    // new tasks pending review
    int ignoredCount = 0;   // new ignored tasks plus known review tasks set aside as ignored
    int resolvedReviewCount = 0; // known review tasks moved out of review without ignoring them

    bool operator==(const DeliverySyncSummary &) const = default;
};
