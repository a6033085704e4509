/*
 * Narrows the store's tasks to those a page displays and finds a selection that fits them. Tasks
 * go from scopedTasks() through filteredTasks() to visibleTaskIDs(), and ensureValidSelection()
 * checks the selection against the resulting ids. The steps pass pointers into the caller's list,
 * so that list must outlive them unchanged. Relative order is kept, except that visibleTaskIDs()
 * puts completed tasks last.
 */
#include "ui/inbox/InboxTaskFiltering.h"

#include "platform/core/TextRules.h"

InboxTaskRefs taskRefs(const QList<DeliveryTask> &tasks)
{
    InboxTaskRefs refs;
    refs.reserve(tasks.size());
    // The loop variable must be a reference: with a copy, the stored pointers would dangle.
    for (const DeliveryTask &task : tasks)
        refs.append(&task);
    return refs;
}

bool belongsToScope(const DeliveryTask &task, InboxScope scope)
{
    switch (scope) {
    case InboxScope::all:
        return task.status != DeliveryTaskStatus::ignored;
    case InboxScope::downloaded:
        // A completed task whose archiveAuditComplete is false belongs to both the downloaded and
        // the archived scope.
        return task.status == DeliveryTaskStatus::downloaded
               || (task.status == DeliveryTaskStatus::completed && task.archiveAuditComplete == false);
    case InboxScope::archived:
        return task.status == DeliveryTaskStatus::completed;
    case InboxScope::initiallyIgnored:
        // finalIgnoredAt decides between the two ignored scopes. An ignored task with
        // mergedIntoMessageID set fits no scope, as both of these reject it and the others exclude
        // ignored tasks.
        return task.status == DeliveryTaskStatus::ignored && !task.finalIgnoredAt && !task.mergedIntoMessageID;
    case InboxScope::finallyIgnored:
        return task.status == DeliveryTaskStatus::ignored && task.finalIgnoredAt && !task.mergedIntoMessageID;
    }
    Q_UNREACHABLE();
}

InboxTaskRefs scopedTasks(const QList<DeliveryTask> &tasks, InboxScope scope)
{
    InboxTaskRefs scoped;
    scoped.reserve(tasks.size());
    for (const DeliveryTask &task : tasks) {
        if (belongsToScope(task, scope))
            scoped.append(&task);
    }
    return scoped;
}

namespace {

bool containsText(const QString &field, const QString &needle)
{
    return TextRules::searchContains(field, needle);
}

// Expects a needle already trimmed, width-folded and not empty; both callers see to that. A
// missing case number or court is searched as empty text.
bool matchesTrimmed(const DeliveryTask &task, const QString &needle)
{
    if (containsText(task.caseNumber.value_or(QString()), needle)
        || containsText(task.courtName.value_or(QString()), needle) || containsText(task.sender, needle)
        || containsText(QString::number(task.messageID), needle))
        return true;
    for (const DeliveryDocument &document : task.documents) {
        if (containsText(document.name, needle))
            return true;
    }
    return false;
}

} // namespace

bool matchesSearch(const DeliveryTask &task, const QString &searchText)
{
    const QString needle = TextRules::widthFolded(TextRules::trimmed(searchText));
    return needle.isEmpty() || matchesTrimmed(task, needle);
}

InboxTaskRefs filteredTasks(const InboxTaskRefs &scoped, InboxScope scope, InboxStatusFilter filter,
                            const QString &searchText)
{
    // Prepared once for the whole list, where matchesSearch() would fold the same text again for
    // each task.
    const QString needle = TextRules::widthFolded(TextRules::trimmed(searchText));
    const bool filtersStatus = scope == InboxScope::all && filter != InboxStatusFilter::all;
    InboxTaskRefs filtered;
    filtered.reserve(scoped.size());
    for (const DeliveryTask *task : scoped) {
        if (filtersStatus && !statusFilterKeeps(filter, task->status))
            continue;
        if (!needle.isEmpty() && !matchesTrimmed(*task, needle))
            continue;
        filtered.append(task);
    }
    return filtered;
}

InboxCompletionSplit splitByCompletion(const InboxTaskRefs &tasks)
{
    InboxCompletionSplit split;
    // The conditional yields one of the two lists itself, not a copy, so append() reaches the
    // result. With A open, B completed and C open, open holds A and C, completed holds B, and
    // visibleTaskIDs() returns A, C, B.
    for (const DeliveryTask *task : tasks)
        (task->status == DeliveryTaskStatus::completed ? split.completed : split.open).append(task);
    return split;
}

QList<QUuid> visibleTaskIDs(const InboxTaskRefs &filtered)
{
    const InboxCompletionSplit split = splitByCompletion(filtered);
    QList<QUuid> ids;
    ids.reserve(filtered.size());
    for (const DeliveryTask *task : split.open)
        ids.append(task->id);
    for (const DeliveryTask *task : split.completed)
        ids.append(task->id);
    return ids;
}

// Null means either no selection or a selected task that is not among the filtered ones.
const DeliveryTask *selectedTask(const InboxTaskRefs &filtered, const std::optional<QUuid> &selection)
{
    if (!selection)
        return nullptr;
    for (const DeliveryTask *task : filtered) {
        if (task->id == *selection)
            return task;
    }
    return nullptr;
}

bool isFiltering(const QString &searchText, InboxStatusFilter filter)
{
    return !TextRules::isBlank(searchText) || filter != InboxStatusFilter::all;
}

InboxSelectionUpkeep ensureValidSelection(const QList<QUuid> &visible, const std::optional<QUuid> &selection)
{
    if (selection && visible.contains(*selection))
        return {};
    std::optional<QUuid> next = visible.isEmpty() ? std::nullopt : std::optional<QUuid>(visible.first());
    // Equal only when nothing is visible and nothing was selected, since a visible selection has
    // returned above.
    if (next == selection)
        return {};
    // With B selected and A and C visible, the selection moves to A. With nothing visible it is
    // empty while changesSelection is true, which tells the caller to clear it.
    return {.changesSelection = true, .selection = next};
}
