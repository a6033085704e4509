/*
 * Gives each status filter an identifier, a picker label and a test on the task's status.
 */
#include "ui/inbox/InboxStatusFilter.h"

// These strings are separate from the labels, so rewording a label leaves them unchanged.
QString rawValue(InboxStatusFilter filter)
{
    switch (filter) {
    case InboxStatusFilter::all:
        return QStringLiteral("all");
    case InboxStatusFilter::actionable:
        return QStringLiteral("actionable");
    case InboxStatusFilter::review:
        return QStringLiteral("review");
    case InboxStatusFilter::downloaded:
        return QStringLiteral("downloaded");
    case InboxStatusFilter::completed:
        return QStringLiteral("completed");
    }
    Q_UNREACHABLE();
}

QString statusFilterLabel(InboxStatusFilter filter)
{
    switch (filter) {
    case InboxStatusFilter::all:
        return QStringLiteral("全部状态");
    case InboxStatusFilter::actionable:
        return QStringLiteral("可立即处理");
    case InboxStatusFilter::review:
        return QStringLiteral("异常事项");
    case InboxStatusFilter::downloaded:
        return QStringLiteral("已下载");
    case InboxStatusFilter::completed:
        return QStringLiteral("已归档");
    }
    Q_UNREACHABLE();
}

// Looks at the status alone. The downloaded filter is therefore narrower than the downloaded scope
// in belongsToScope(), which also takes completed tasks whose archiveAuditComplete is false.
bool statusFilterKeeps(InboxStatusFilter filter, DeliveryTaskStatus status)
{
    switch (filter) {
    case InboxStatusFilter::all:
        return true;
    case InboxStatusFilter::actionable:
        return status == DeliveryTaskStatus::readyToDownload;
    case InboxStatusFilter::review:
        return status == DeliveryTaskStatus::pendingReview;
    case InboxStatusFilter::downloaded:
        return status == DeliveryTaskStatus::downloaded;
    case InboxStatusFilter::completed:
        return status == DeliveryTaskStatus::completed;
    }
    // A new filter needs a case in all three switches and an entry in allCasesOf().
    Q_UNREACHABLE();
}
