#pragma once

#include "hearing/HearingCalendarCaseItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The hearing lists of the calendar page, derived afresh from the tasks at each refresh, and the
// page's selection and history rules over them.
struct HearingCalendarListing {
    QList<HearingCalendarCaseItem> allItems {};      // every written or confirmed hearing, before the search
    QList<HearingCalendarCaseItem> filteredItems {}; // after the search, in the same order
    QList<HearingCalendarCaseItem> upcomingItems {}; // filtered, starting at or after now
    QList<HearingCalendarCaseItem> pastItems {};     // filtered, started before now

    static HearingCalendarListing make(const QList<DeliveryTask> &tasks, const QDateTime &now,
                                       const QString &searchText);

    QStringList filteredItemIDs() const;
    // The filtered item with this id; none for a hidden or vanished hearing.
    std::optional<HearingCalendarCaseItem> selectedItem(const std::optional<QString> &selectedItemID) const;
    // Keeps a selection that is still listed, else the first listed item (the nearest upcoming
    // hearing, or the latest past one), else none.
    std::optional<QString> normalizedSelection(const std::optional<QString> &selectedItemID) const;
    // The history opens by itself when only past hearings are listed; it never closes by itself.
    bool historyExpanded(bool isPastScheduleExpanded) const;
    // After a finished scan: the hearing with the latest message, when it is listed under the current
    // search. A hearing the search hides is never selected; the selection then stays.
    std::optional<QString> selectionAfterScan(const std::optional<QString> &selectedItemID) const;
};
