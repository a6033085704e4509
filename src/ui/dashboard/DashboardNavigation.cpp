/*
 * Maps a task's status to a section of the window, with one answer for a list and another for the
 * detail page. Both functions are pure and share the handling of ignored tasks.
 */
#include "ui/dashboard/DashboardNavigation.h"

namespace DashboardNavigation {

AppSection sectionListing(const DeliveryTask &task)
{
    switch (task.status) {
    case DeliveryTaskStatus::pendingReview:
        return AppSection::review;
    case DeliveryTaskStatus::readyToDownload:
        return AppSection::inbox;
    case DeliveryTaskStatus::downloaded:
        return AppSection::downloaded;
    case DeliveryTaskStatus::completed:
        // "待归档" lists an archived task only while its audit is incomplete; "已归档" lists every one.
        return task.archiveAuditComplete == false ? AppSection::downloaded : AppSection::archived;
    case DeliveryTaskStatus::ignored:
        return task.isFinallyIgnored() ? AppSection::finallyIgnored : AppSection::ignored;
    }
    // Each status returns above; a new status needs its own case, or control arrives here with
    // undefined behaviour.
    Q_UNREACHABLE();
}

AppSection sectionShowing(const DeliveryTask &task)
{
    if (task.status != DeliveryTaskStatus::ignored)
        return AppSection::inbox;
    // For an ignored task the two answers are the same.
    return sectionListing(task);
}

} // namespace DashboardNavigation
