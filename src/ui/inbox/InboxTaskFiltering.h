#pragma once

#include "model/DeliveryTask.h"
#include "ui/inbox/InboxScope.h"
#include "ui/inbox/InboxStatusFilter.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Which tasks an inbox page lists and in what order, and how it keeps the shared selection on a task
// it shows. Pure functions over the store's task list; the pointers stay valid until the list changes,
// which is never during one refresh.
using InboxTaskRefs = QList<const DeliveryTask *>;

InboxTaskRefs taskRefs(const QList<DeliveryTask> &tasks);

bool belongsToScope(const DeliveryTask &task, InboxScope scope);
// The store's tasks of the scope, in the store's order (newest first).
InboxTaskRefs scopedTasks(const QList<DeliveryTask> &tasks, InboxScope scope);
// Case number, court, sender, the decimal row ID, then document names; blanks alone match everything.
bool matchesSearch(const DeliveryTask &task, const QString &searchText);
// The scoped tasks after the status filter (scope `all` only) and the search, in the same order.
InboxTaskRefs filteredTasks(const InboxTaskRefs &scoped, InboxScope scope, InboxStatusFilter filter,
                            const QString &searchText);

struct InboxCompletionSplit {
    InboxTaskRefs open {};
    InboxTaskRefs completed {};
};
InboxCompletionSplit splitByCompletion(const InboxTaskRefs &tasks);

// The displayed order: open tasks, then completed ones, each in the store's order.
QList<QUuid> visibleTaskIDs(const InboxTaskRefs &filtered);
// The displayed task that is the store's selection, if any.
const DeliveryTask *selectedTask(const InboxTaskRefs &filtered, const std::optional<QUuid> &selection);

// The page shows a narrower list than all of its tasks. A search of only blanks is no search.
bool isFiltering(const QString &searchText, InboxStatusFilter filter);

struct InboxSelectionUpkeep {
    bool changesSelection = false;
    std::optional<QUuid> selection {};

    bool operator==(const InboxSelectionUpkeep &) const = default;
};
// Keeps a displayed selection, otherwise moves it to the first displayed task or clears it.
InboxSelectionUpkeep ensureValidSelection(const QList<QUuid> &visible, const std::optional<QUuid> &selection);
