#pragma once

#include "model/DeliveryTask.h"
#include "ui/design/AppSection.h"

// Where the dashboard sends the window for one task, so the task is on the page that opens.
namespace DashboardNavigation {

// The section that lists the task after a pasted message was imported: review tasks to the review
// queue, ready ones to the inbox, downloaded ones (and archived ones whose audit is still incomplete)
// to "待归档", archived ones to "已归档", ignored ones to the page of their kind of ignore.
AppSection sectionListing(const DeliveryTask &task);

// The page that shows the task's detail when a recent delivery is opened: the inbox, which lists every
// task that is not ignored; an ignored task opens on the page of its kind of ignore.
AppSection sectionShowing(const DeliveryTask &task);

} // namespace DashboardNavigation
