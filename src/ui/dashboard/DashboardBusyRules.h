#pragma once

#include "model/DeliverySyncState.h"

// The dashboard's local busy rules and whether the processing status card shows; recomputed from the
// store at every refresh. They are narrower than the store's own guards, which still refuse.
struct DashboardBusyInput {
    bool isProcessingDeliveries = false;
    DeliverySyncState::Kind syncState = DeliverySyncState::Kind::idle;
    bool hasActiveDownload = false;
    bool hasActiveArchive = false;
    bool isReindexingCaseRoot = false; // the case directory connection is `checking`
    bool hasLastAutomationSummary = false;

    bool operator==(const DashboardBusyInput &) const = default;
};

struct DashboardBusyState {
    bool isProcessing = false;    // disables both run buttons
    bool isPasteDisabled = false; // disables the paste button
    bool showsSyncStatus = false; // the status card is present and the page reserves its height

    bool operator==(const DashboardBusyState &) const = default;
};

DashboardBusyState dashboardBusyState(const DashboardBusyInput &input);
