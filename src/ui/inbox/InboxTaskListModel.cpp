/*
 * Keeps the rows a list view shows and turns each new list into row-level model signals. setRows
 * first compares ids: the same ids in the same order lead to content updates alone, anything else
 * first drops the rows whose ids are gone and then walks the new list from the top, moving or
 * inserting rows until both lists agree. The selection is stored beside the rows, so changing it
 * touches no row data and just reports the rows that lose or gain it.
 */
#include "ui/inbox/InboxTaskListModel.h"

#include <QSet>

#include <algorithm>

namespace {

// Beyond this many inserted or moved rows one reset is cheaper than the single steps.
constexpr int maximumStructuralSteps = 256;

} // namespace

InboxTaskListModel::InboxTaskListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int InboxTaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InboxTaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const InboxTaskRowInput &input = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return input.caseNumber.value_or(QStringLiteral("案号待确认"));
    case taskIDRole:
        return input.id;
    default:
        return {};
    }
}

int InboxTaskListModel::indexOf(const QUuid &taskID) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index).id == taskID)
            return index;
    }
    return -1;
}

QList<QUuid> InboxTaskListModel::taskIDs() const
{
    QList<QUuid> ids;
    ids.reserve(m_rows.size());
    for (const InboxTaskRowInput &row : m_rows)
        ids.append(row.id);
    return ids;
}

void InboxTaskListModel::setSelection(const std::optional<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    // The old row is looked up before m_selection is overwritten. An id that is not listed gives
    // -1 and no signal, yet stays stored, so its row counts as selected once a later list contains
    // it.
    const int previous = m_selection ? indexOf(*m_selection) : -1;
    m_selection = selection;
    const int current = m_selection ? indexOf(*m_selection) : -1;
    if (previous >= 0)
        emitChanged(previous, previous);
    if (current >= 0)
        emitChanged(current, current);
}

void InboxTaskListModel::removeMissing(const QHash<QUuid, int> &next)
{
    // Runs from the end so that a removal never shifts rows still to be checked. With A B C D and
    // a next list lacking B and C, D is kept, first moves from 2 to 1, rows 1 to 2 go in one step
    // and the walk resumes at row 0.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (next.contains(m_rows.at(last).id)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !next.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

void InboxTaskListModel::setRows(const QList<InboxTaskRowInput> &rows)
{
    // Most refreshes keep the same tasks in the same order: only their contents are compared then.
    if (rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                      [](const InboxTaskRowInput &next, const InboxTaskRowInput &shown) { return next.id == shown.id; })) {
        for (int index = 0; index < rows.size(); ++index) {
            if (m_rows.at(index) != rows.at(index)) {
                m_rows[index] = rows.at(index);
                emitChanged(index, index);
            }
        }
        return;
    }
    QHash<QUuid, int> next;
    next.reserve(rows.size());
    for (int index = 0; index < rows.size(); ++index)
        next.insert(rows.at(index).id, index);
    removeMissing(next);

    // Taken after the removal, so it holds just the ids that survive into the new list. It tells a
    // move from an insertion below.
    QSet<QUuid> present;
    present.reserve(m_rows.size());
    for (const InboxTaskRowInput &row : std::as_const(m_rows))
        present.insert(row.id);

    int steps = 0;
    // Rows that stayed in place are reported as one span at the end. Later steps work at higher
    // indexes, so the recorded positions stay right.
    int changedFirst = -1;
    int changedLast = -1;
    for (int index = 0; index < rows.size(); ++index) {
        const InboxTaskRowInput &wanted = rows.at(index);
        if (index < m_rows.size() && m_rows.at(index).id == wanted.id) {
            if (m_rows.at(index) != wanted) {
                m_rows[index] = wanted;
                changedFirst = changedFirst < 0 ? index : changedFirst;
                changedLast = index;
            }
            continue;
        }
        // A step is one move or one run of new rows: 500 adjacent new rows count once. Step 257
        // gives up and resets, which also covers changes not yet reported.
        if (++steps > maximumStructuralSteps) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        // Rows above index already match the new list, so with distinct ids the wanted one lies
        // further down. Turning A B C into C A B takes a single move from 2 to 0.
        if (present.contains(wanted.id)) {
            int from = index + 1;
            while (m_rows.at(from).id != wanted.id)
                ++from;
            beginMoveRows({}, from, from, {}, index);
            m_rows.move(from, index);
            endMoveRows();
            if (m_rows.at(index) != wanted) {
                m_rows[index] = wanted;
                emitChanged(index, index);
            }
            continue;
        }
        int end = index + 1;
        while (end < rows.size() && !present.contains(rows.at(end).id))
            ++end;
        beginInsertRows({}, index, end - 1);
        for (int inserted = index; inserted < end; ++inserted)
            m_rows.insert(inserted, rows.at(inserted));
        endInsertRows();
        // The loop's own increment then continues at end, the first row after the run.
        index = end - 1;
    }
    if (changedFirst >= 0)
        emitChanged(changedFirst, changedLast);
}

void InboxTaskListModel::emitChanged(int first, int last)
{
    emit dataChanged(index(first), index(last));
}
