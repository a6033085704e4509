/*
 * Counts the store's tasks by state, picks the count that belongs to a section and decides how
 * badges and rows look. The data runs in one direction: tasks to SidebarCounts, counts to an
 * optional number, number to a look made of palette tokens. The functions keep no state, so equal
 * input gives an equal look.
 */
#include "app/SidebarBadge.h"

#include "hearing/HearingCalendarCaseItem.h"
#include "store/DeliveryStore.h"

SidebarCounts SidebarCounts::from(const DeliveryStore &store)
{
    // Counted in one pass over the store's own membership tests: the window redraws these on every change.
    SidebarCounts counts;
    for (const DeliveryTask &task : store.tasks()) {
        // Each test adds 0 or 1. The tests are independent, so the totals need not sum to the
        // number of tasks.
        counts.active += DeliveryStore::isActiveTask(task);
        counts.pendingReview += DeliveryStore::isPendingReviewTask(task);
        counts.pendingArchive += DeliveryStore::isPendingArchiveTask(task);
        counts.completed += DeliveryStore::isCompletedTask(task);
        counts.preliminarilyIgnored += task.isPreliminarilyIgnored();
        counts.finallyIgnored += task.isFinallyIgnored();
        // Tasks without calendar records skip the building of case items. The others add one per
        // item, not one per task: a task with two items raises the count by 2.
        if (task.hearingCalendarRecords && !task.hearingCalendarRecords->isEmpty())
            counts.hearingItems += int(HearingCalendarCaseItem::items(task).size());
    }
    return counts;
}

// No value means that the section has no number at all, while 0 is a real count; sidebarBadgeLook
// hides both. A new section needs a case here, as the end of the switch must not be reached.
std::optional<int> sidebarBadgeCount(AppSection section, const SidebarCounts &counts)
{
    switch (section) {
    case AppSection::dashboard:
    case AppSection::settings:
        return std::nullopt;
    case AppSection::inbox:
        return counts.active;
    case AppSection::review:
        return counts.pendingReview;
    case AppSection::downloaded:
        return counts.pendingArchive;
    case AppSection::archived:
        return counts.completed;
    case AppSection::ignored:
        return counts.preliminarilyIgnored;
    case AppSection::finallyIgnored:
        return counts.finallyIgnored;
    case AppSection::calendar:
        return counts.hearingItems;
    }
    Q_UNREACHABLE();
}

// A missing count is tested before it is read. With a count of 3 the review section gets "3" in
// the negative colour over an 8% fill of that colour; with 0 any section gets the default look,
// which is not visible.
SidebarBadgeLook sidebarBadgeLook(AppSection section, std::optional<int> count)
{
    if (!count || *count < 1)
        return {};
    if (section == AppSection::review)
        return {.visible = true, .text = QString::number(*count), .textColor = AppPalette::negative,
                .fill = AppPalette::negative, .fillOpacity = 0.08};
    return {.visible = true, .text = QString::number(*count), .textColor = AppPalette::textSecondary,
            .fill = AppPalette::inputFill, .fillOpacity = 1.0};
}

// Selection changes the colours, the weight, the fill and the bar together. An unselected row has
// no fill value at all, rather than a transparent token.
SidebarRowLook sidebarRowLook(bool selected)
{
    if (selected)
        return {.symbolColor = AppPalette::accent, .titleColor = AppPalette::textPrimary,
                .titleWeight = AppFontWeight::semibold, .fill = AppPalette::sidebarSelection,
                .showsSelectionBar = true};
    return {.symbolColor = AppPalette::textSecondary, .titleColor = AppPalette::textSecondary,
            .titleWeight = AppFontWeight::medium, .fill = std::nullopt, .showsSelectionBar = false};
}
