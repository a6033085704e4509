#include "ui/dashboard/DashboardBusyRules.h"

DashboardBusyState dashboardBusyState(const DashboardBusyInput &input)
{
    const bool isProcessing = input.isProcessingDeliveries || input.syncState == DeliverySyncState::Kind::syncing
                              || input.hasActiveDownload;
    return {.isProcessing = isProcessing,
            .isPasteDisabled = isProcessing || input.hasActiveArchive || input.isReindexingCaseRoot,
            .showsSyncStatus = input.isProcessingDeliveries || input.hasLastAutomationSummary
                               || input.syncState != DeliverySyncState::Kind::idle};
}
