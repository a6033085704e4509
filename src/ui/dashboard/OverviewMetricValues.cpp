/*
 * Selects four of the dashboard's counts and attaches their labels and symbols.
 */
#include "ui/dashboard/OverviewMetricValues.h"

QList<OverviewMetricValue> overviewMetricValues(const DashboardCounts &counts)
{
    // "已下载" shows the deliveries pending archive, not everything ever downloaded.
    return {
        {counts.receivedToday, QStringLiteral("今日送达"), QStringLiteral("calendar")},
        {counts.downloadable, QStringLiteral("待下载"), QStringLiteral("arrow.down.doc")},
        {counts.pendingReview, QStringLiteral("异常"), QStringLiteral("exclamationmark.triangle")},
        {counts.pendingArchive, QStringLiteral("已下载"), QStringLiteral("tray.and.arrow.down")},
    };
}
