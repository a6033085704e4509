#pragma once

#include "model/DeliveryTask.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <functional>
#include <optional>

// The dashboard's counts of the store's lists, taken in one pass over the tasks (newest first), with the
// position of the newest task of each priority list. The lists are the store's: active (not ignored),
// downloadable (the download guard holds), pending review, pending archive (downloaded, or archived with
// its audit explicitly incomplete) and completed.
struct DashboardCounts {
    int active = 0;
    int downloadable = 0;
    int pendingReview = 0;
    int pendingArchive = 0;
    int completed = 0;
    int receivedToday = 0; // every status, ignored ones included
    std::optional<qsizetype> firstDownloadable {};
    std::optional<qsizetype> firstPendingReview {};
    std::optional<qsizetype> firstPendingArchive {};

    bool operator==(const DashboardCounts &) const = default;
};

using DownloadGuard = std::function<bool(const DeliveryTask &)>;

// "Today" is the calendar day of `now` in `zone` (the system's time zone in the application).
DashboardCounts dashboardCounts(const QList<DeliveryTask> &tasks, const DownloadGuard &canDownload,
                                const QDateTime &now, const QTimeZone &zone);

bool isPendingArchive(const DeliveryTask &task);
