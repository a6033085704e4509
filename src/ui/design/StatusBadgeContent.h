#pragma once

#include "model/CourtDownloadState.h"
#include "model/DeliveryTask.h"
#include "model/DeliveryTaskStatus.h"
#include "ui/design/AppPalette.h"

#include <QString>

#include <optional>

// What a status badge shows: the caller's title or the status's own text, the status's symbol and tint.
struct StatusBadgeContent {
    QString text {};
    QString symbol {};
    AppPalette::Token tint = AppPalette::textSecondary;

    bool operator==(const StatusBadgeContent &) const = default;
};

StatusBadgeContent statusBadgeContent(DeliveryTaskStatus status, const std::optional<QString> &title = {});
// A task's badge as the lists show it: a download failed for good reads as the failure, not as "可下载".
StatusBadgeContent taskBadgeContent(const DeliveryTask &task, const CourtDownloadState &download);
