/*
 * Keeps the list of waiting review tasks that the view shows and brings it up to date with the
 * store. A refresh filters and sorts positions in the store's task list, builds fresh rows from
 * them, then turns the difference from the shown rows into removals, insertions and change
 * signals, or a reset when the order differs. Two caches keyed by task id spare it repeated
 * candidate matching and date formatting. Row n, its entry in m_taskIndexes and the held source
 * list belong together, and row actions read the task through them.
 */
#include "ui/review/ReviewQueueModel.h"

#include "store/DeliveryStore.h"

#include <QSet>

ReviewQueueModel::ReviewQueueModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ReviewQueueModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReviewQueueModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ReviewQueueRow &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.texts.caseNumber;
    case Qt::ToolTipRole:
        return row.texts.reason;
    case Qt::AccessibleTextRole:
        return row.texts.caseNumber + QStringLiteral("，") + row.texts.courtName + QStringLiteral("，")
               + row.texts.reason;
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("操作：") + row.primary.title + QStringLiteral("、") + ReviewQueueRules::finalIgnoreTitle()
               + QStringLiteral("、") + ReviewQueueRules::showFullMessageTitle();
    default:
        return {};
    }
}

std::optional<int> ReviewQueueModel::indexOf(const QUuid &taskID) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows[index].taskID == taskID)
            return index;
    }
    return std::nullopt;
}

qsizetype ReviewQueueModel::candidateCount(const DeliveryStore &store, const DeliveryTask &task)
{
    const auto cached = m_candidateCounts.constFind(task.id);
    // The count is kept with the case number and party names it was worked out from, so an edit to
    // either misses here and the insert below overwrites the old entry. A change of the case index
    // is handled in refresh, which clears the hash.
    if (cached != m_candidateCounts.cend() && cached->caseNumber == task.caseNumber
        && cached->partyNames == task.partyNames)
        return cached->count;
    const qsizetype count = store.caseCandidates(task).size();
    m_candidateCounts.insert(task.id, {task.caseNumber, task.partyNames, count});
    return count;
}

ReviewQueueRules::RowTexts ReviewQueueModel::rowTexts(const DeliveryTask &task)
{
    auto cached = m_receivedAtTexts.find(task.id);
    // Keyed by the id alone, so a later change of receivedAt would not show while the entry lives.
    if (cached == m_receivedAtTexts.end())
        cached = m_receivedAtTexts.insert(task.id, m_receivedAtWriter.text(task.receivedAt));
    return ReviewQueueRules::rowTexts(task, *cached);
}

void ReviewQueueModel::refresh(const DeliveryStore &store, const Filter &filter)
{
    using namespace ReviewQueueRules;
    // A new index invalidates every count; the comparison is cheap while the list is shared.
    if (store.caseCandidates() != m_countedIndex) {
        // Must come before the rows are built, since candidateCount would otherwise answer from
        // counts made against the old index.
        m_countedIndex = store.caseCandidates();
        m_candidateCounts.clear();
    }

    // Positions in the store's list rather than copies of its tasks: a refresh at 10 000 waiting tasks
    // must not copy them all.
    const QList<DeliveryTask> source = store.tasks();
    QList<qsizetype> waiting;
    for (qsizetype index = 0; index < source.size(); ++index) {
        if (DeliveryStore::isPendingReviewTask(source[index]))
            waiting.append(index);
    }
    const QList<qsizetype> order = visibleTaskIndexes(source, waiting, filter.searchText, filter.sortOrder);
    const bool buttonsEnabled =
        rowButtonsEnabled(filter.workingTaskID.has_value(), filter.isReindexing, store.activeDownloadTaskID().has_value());
    QList<ReviewQueueRow> rows;
    rows.reserve(order.size());
    for (const qsizetype position : order) {
        const DeliveryTask &task = source[position];
        PrimaryInput primary {
            .manualReviewLocked = task.manualReviewLocked,
            .hasDocumentSource = task.hasDocumentSource(),
            .hasMessageDocumentTitle = task.hasMessageDocumentTitle(),
            .canDownload = store.canDownload(task),
            .hasPartyNames = task.partyNames && !task.partyNames->isEmpty(),
        };
        // Matching a task against the index is dear; the count decides the title only after the
        // earlier rules (locked, nothing to download, downloadable) have failed.
        if (!primary.manualReviewLocked && primary.hasDocumentSource && !primary.canDownload)
            primary.candidateCount = candidateCount(store, task);
        // An empty workingTaskID equals no id, so without a running action no row shows progress.
        rows.append({.taskID = task.id,
                     .status = task.status,
                     .texts = rowTexts(task),
                     .primary = primaryLabel(primary),
                     .showsProgress = filter.workingTaskID == task.id,
                     .buttonsEnabled = buttonsEnabled});
    }

    // The first fill: nothing shown yet, and the caches hold only what this refresh put in them.
    if (m_rows.isEmpty()) {
        // Without rows the last index would be -1, which is no valid range to announce. The
        // matching check below asks m_rows, because `rows` has been moved from by then.
        if (!rows.isEmpty())
            beginInsertRows({}, 0, int(rows.size() - 1));
        m_rows = std::move(rows);
        m_source = source;
        m_taskIndexes = order;
        if (!m_rows.isEmpty())
            endInsertRows();
        return;
    }

    // The ids that stay serve twice: to prune the caches, so they do not grow with tasks long
    // gone, and to find the rows to remove.
    QSet<QUuid> visibleIDs;
    visibleIDs.reserve(rows.size());
    for (const ReviewQueueRow &row : std::as_const(rows))
        visibleIDs.insert(row.taskID);
    // The step happens in the body: erase already gives the next entry, so a ++ in the loop head
    // would skip one.
    for (auto count = m_candidateCounts.begin(); count != m_candidateCounts.end();)
        count = visibleIDs.contains(count.key()) ? std::next(count) : m_candidateCounts.erase(count);
    for (auto text = m_receivedAtTexts.begin(); text != m_receivedAtTexts.end();)
        text = visibleIDs.contains(text.key()) ? std::next(text) : m_receivedAtTexts.erase(text);

    // Rows that left, from the back so the indexes stay valid.
    for (qsizetype index = m_rows.size() - 1; index >= 0; --index) {
        if (visibleIDs.contains(m_rows[index].taskID))
            continue;
        // Neighbouring rows leave as one range, with one pair of signals. If rows 2 to 4 of 6 go,
        // the walk starts at 4, first falls to 2, and the loop goes on at 1.
        qsizetype first = index;
        while (first > 0 && !visibleIDs.contains(m_rows[first - 1].taskID))
            --first;
        beginRemoveRows({}, int(first), int(index));
        m_rows.remove(first, index - first + 1);
        m_taskIndexes.remove(first, index - first + 1);
        endRemoveRows();
        index = first;
    }
    // Rows that arrived, at their place in the new order.
    QSet<QUuid> shownIDs;
    shownIDs.reserve(m_rows.size());
    for (const ReviewQueueRow &row : std::as_const(m_rows))
        shownIDs.insert(row.taskID);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (shownIDs.contains(rows[index].taskID))
            continue;
        // Arrivals are grouped the same way: with A, D shown and A, B, C, D wanted, index 1 and
        // last 2 insert two rows at 1. Going from the front, `index` never exceeds the current
        // size, because each wanted row before it is either shown already or was just inserted.
        qsizetype last = index;
        while (last + 1 < rows.size() && !shownIDs.contains(rows[last + 1].taskID))
            ++last;
        beginInsertRows({}, int(index), int(last));
        m_rows.insert(index, last - index + 1, ReviewQueueRow {});
        m_taskIndexes.insert(index, last - index + 1, 0);
        for (qsizetype offset = index; offset <= last; ++offset)
            m_rows[offset] = rows[offset];
        endInsertRows();
        index = last;
    }
    // The same tasks in another order (the sort changed): lay them out afresh.
    bool sameOrder = true;
    for (qsizetype index = 0; index < rows.size() && sameOrder; ++index)
        sameOrder = m_rows[index].taskID == rows[index].taskID;
    // Both lists now hold the same ids, so only their order can differ. Moves are not announced
    // one by one; the reset makes a view drop its selection, which is why it is the last resort.
    if (!sameOrder) {
        beginResetModel();
        m_rows = std::move(rows);
        m_source = source;
        m_taskIndexes = order;
        endResetModel();
        return;
    }
    // The rows now stand for the same tasks in the same order.
    m_source = source;
    // The insertions above filled in zeros and the other positions refer to the former list, so
    // the whole index list is replaced along with the source it points into. This precedes
    // dataChanged, so a listener that calls task() gets the new data.
    m_taskIndexes = order;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (m_rows[index] == rows[index])
            continue;
        // Replaced before the signal, because the delegate reads row() when it repaints. Equal
        // rows are skipped above and cause no repaint.
        m_rows[index] = rows[index];
        const QModelIndex changed = this->index(int(index));
        Q_EMIT dataChanged(changed, changed);
    }
}
