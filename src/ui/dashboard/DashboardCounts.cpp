/*
 * Reduces the task list to the dashboard's totals in a single loop and notes where the first match
 * of three groups stands. The groups overlap, so the totals need not add up to the number of
 * tasks. Positions index the list passed in and lose their meaning once that list changes.
 */
#include "ui/dashboard/DashboardCounts.h"

bool isPendingArchive(const DeliveryTask &task)
{
    // A completed task with a failed audit raises both completed and pendingArchive.
    return task.status == DeliveryTaskStatus::downloaded
           || (task.status == DeliveryTaskStatus::completed && task.archiveAuditComplete == false);
}

DashboardCounts dashboardCounts(const QList<DeliveryTask> &tasks, const DownloadGuard &canDownload,
                                const QDateTime &now, const QTimeZone &zone)
{
    // The day's bounds as instants, so each task costs one comparison and no zone conversion.
    const QDate today = now.toTimeZone(zone).date();
    const qint64 dayStart = QDateTime(today, QTime(0, 0), zone).toMSecsSinceEpoch();
    // Taken from the next date instead of adding 24 hours, since a day with a clock change can
    // last 23 or 25.
    const qint64 nextDayStart = QDateTime(today.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();

    DashboardCounts counts;
    for (qsizetype position = 0; position < tasks.size(); ++position) {
        const DeliveryTask &task = tasks.at(position);
        const qint64 received = task.receivedAt.toMSecsSinceEpoch();
        // The range is half open: a task received exactly at midnight belongs to the day that
        // begins.
        if (task.receivedAt.isValid() && received >= dayStart && received < nextDayStart)
            ++counts.receivedToday;
        if (task.status != DeliveryTaskStatus::ignored)
            ++counts.active;
        if (task.status == DeliveryTaskStatus::completed)
            ++counts.completed;
        if (task.status == DeliveryTaskStatus::pendingReview) {
            ++counts.pendingReview;
            if (!counts.firstPendingReview)
                counts.firstPendingReview = position;
        }
        if (isPendingArchive(task)) {
            ++counts.pendingArchive;
            if (!counts.firstPendingArchive)
                counts.firstPendingArchive = position;
        }
        // The download guard holds only for these two statuses; the others skip its cost.
        const bool mayDownload =
            task.status == DeliveryTaskStatus::pendingReview || task.status == DeliveryTaskStatus::readyToDownload;
        // A task pending review that passes the guard counts twice, under pendingReview and
        // downloadable.
        if (mayDownload && canDownload(task)) {
            ++counts.downloadable;
            if (!counts.firstDownloadable)
                counts.firstDownloadable = position;
        }
    }
    return counts;
}
