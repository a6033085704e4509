/*
 * Derives the page's hearing lists from the tasks and answers selection questions over them. make
 * collects all items, filters them by the search, then splits the result around one instant. The
 * other methods change nothing: they take the current selection or flag and return the new one for
 * the caller to store.
 */
#include "HearingCalendarListing.h"

HearingCalendarListing HearingCalendarListing::make(const QList<DeliveryTask> &tasks, const QDateTime &now,
                                                    const QString &searchText)
{
    HearingCalendarListing listing;
    listing.allItems = HearingCalendarCaseItem::items(tasks, now);
    listing.filteredItems = HearingCalendarCaseItem::filter(listing.allItems, searchText);
    // Appending in filtered order keeps that order within both lists, and every filtered item
    // lands in exactly one of them.
    for (const HearingCalendarCaseItem &item : std::as_const(listing.filteredItems)) {
        if (item.startAt >= now)
            listing.upcomingItems.append(item);
        else
            listing.pastItems.append(item);
    }
    return listing;
}

QStringList HearingCalendarListing::filteredItemIDs() const
{
    QStringList identifiers;
    identifiers.reserve(filteredItems.size());
    for (const HearingCalendarCaseItem &item : filteredItems)
        identifiers.append(item.id());
    return identifiers;
}

std::optional<HearingCalendarCaseItem>
HearingCalendarListing::selectedItem(const std::optional<QString> &selectedItemID) const
{
    if (!selectedItemID)
        return std::nullopt;
    for (const HearingCalendarCaseItem &item : filteredItems) {
        if (item.id() == *selectedItemID)
            return item;
    }
    return std::nullopt;
}

std::optional<QString> HearingCalendarListing::normalizedSelection(const std::optional<QString> &selectedItemID) const
{
    // With a, b and c listed, a selection of a stays; once the search leaves only b and c, it
    // becomes b.
    if (selectedItem(selectedItemID))
        return selectedItemID;
    if (filteredItems.isEmpty())
        return std::nullopt;
    return filteredItems.first().id();
}

bool HearingCalendarListing::historyExpanded(bool isPastScheduleExpanded) const
{
    // With the flag false, no upcoming and three past hearings give true, while two empty lists
    // give false.
    return isPastScheduleExpanded || (upcomingItems.isEmpty() && !pastItems.isEmpty());
}

std::optional<QString> HearingCalendarListing::selectionAfterScan(const std::optional<QString> &selectedItemID) const
{
    // The latest is taken from all items and then looked up among the filtered ones. Taking it
    // from the filtered list would select an older hearing whenever the search hides the newest.
    const std::optional<HearingCalendarCaseItem> latest = HearingCalendarCaseItem::latest(allItems);
    if (!latest || !selectedItem(latest->id()))
        return selectedItemID;
    return latest->id();
}
