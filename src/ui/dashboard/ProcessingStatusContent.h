#pragma once

#include "model/DeliveryAutomationSummary.h"
#include "model/DeliveryBatchProgress.h"
#include "model/DeliveryProcessingScope.h"
#include "model/DeliverySyncState.h"
#include "model/ServiceConnectionState.h"
#include "ui/design/AppPalette.h"

#include <QString>
#include <QTimeZone>

#include <optional>

// What the processing status card shows, copied out of the store.
struct ProcessingStatusInput {
    bool isProcessingDeliveries = false;
    std::optional<DeliveryProcessingScope> activeProcessingScope {};
    // The pending-archive refresh raises the processing flag without a run scope of its own.
    bool isRefreshingPendingArchives = false;
    std::optional<QString> pendingArchiveRefreshMessage {};
    std::optional<DeliveryBatchProgress> batchProgress {};
    std::optional<DeliveryAutomationSummary> lastAutomationSummary {};
    DeliverySyncState syncState {};
    ServiceConnectionState::Kind messagesConnection = ServiceConnectionState::Kind::notChecked;
    QTimeZone timeZone = QTimeZone::systemTimeZone(); // for the time a sync completed

    bool operator==(const ProcessingStatusInput &) const = default;
};

struct ProcessingStatusContent {
    enum class Controls {
        none,
        progressAndStop, // bar, "completed/total", stop button
        spinnerAndStop,
        spinner,
        guidanceLink, // "查看授权": the Messages permission guidance
    };

    QString symbol {};
    AppPalette::Token tint = AppPalette::informational;
    QString title {};
    QString detail {};
    Controls controls = Controls::none;
    int completedCount = 0;
    int totalCount = 0;
    QString stopTitle {};
    bool stopEnabled = false;

    bool operator==(const ProcessingStatusContent &) const = default;
};

ProcessingStatusContent processingStatusContent(const ProcessingStatusInput &input);
