#pragma once

#include "model/DeliverySyncState.h"

#include <QString>

// The dashboard's local busy rules and whether the processing status card shows; recomputed from the
// store at every refresh. They are narrower than the store's own guards, which still refuse.
struct DashboardBusyInput {
    bool isProcessingDeliveries = false;
    DeliverySyncState::Kind syncState = DeliverySyncState::Kind::idle;
    bool hasActiveDownload = false;
    bool hasActiveArchive = false;
    bool isReindexingCaseRoot = false; // the case directory connection is `checking`
    bool isPreparingLocalServices = false; // the start-up has not read the data folder yet
    bool isSwitchingMessagesDatabase = false; // a switch writes its files
    bool hasLastAutomationSummary = false;

    bool operator==(const DashboardBusyInput &) const = default;
};

struct DashboardBusyState {
    bool isProcessing = false;    // a run, a sync or a download is active
    // Disables both run buttons: besides a run, a re-index of the case root (the start-up re-check too),
    // the start-up's reading of the data folder and a switch's writes, which the store would refuse a run for.
    bool areRunsDisabled = false;
    bool isPasteDisabled = false; // disables the paste button
    bool showsSyncStatus = false; // the status card is present and the page reserves its height
    QString processNewHelp {};
    QString processAllHelp {};

    bool operator==(const DashboardBusyState &) const = default;
};

DashboardBusyState dashboardBusyState(const DashboardBusyInput &input);
