/*
 * Keeps a list of task ids and, beside it, the position each id had in the store's list. refresh()
 * filters the store's tasks and hands the new ids and positions to apply(), which turns the
 * difference into row removals and insertions for the view. Readers go through task(), which takes
 * the remembered position as a hint and checks the id found there. The two lists must keep the
 * same length and order.
 */
#include "ui/dashboard/RecentDeliveriesModel.h"

#include "store/DeliveryStore.h"
#include "ui/dashboard/DeliveryTaskTexts.h"
#include "ui/dashboard/RecentDeliveries.h"
#include "ui/design/DeliveryTaskLabels.h"
#include "ui/design/StatusBadgeContent.h"

#include <QSet>

RecentDeliveriesModel::RecentDeliveriesModel(const DeliveryStore &store, QObject *parent)
    : QAbstractListModel(parent), m_store(&store)
{
}

void RecentDeliveriesModel::refresh(const QString &query)
{
    // The QPointer turns null once the store is destroyed; the rows then stay as they are, and
    // task() returns nothing for them.
    if (!m_store)
        return;
    const QList<DeliveryTask> &tasks = m_store->tasks();
    const QList<qsizetype> positions = RecentDeliveries::filteredPositions(tasks, query);
    QList<QUuid> ids;
    ids.reserve(positions.size());
    for (qsizetype position : positions)
        ids.append(tasks.at(position).id);
    apply(ids, positions);
}

// Example: rows A B C D and new ids X A C Y. D, then B, are removed, leaving A C; these stand in
// the new order, so X goes in at row 0 and Y at row 3.
void RecentDeliveriesModel::apply(const QList<QUuid> &ids, const QList<qsizetype> &positions)
{
    if (ids != m_ids) {
        // Rows that left, removed from the bottom up in runs.
        const QSet<QUuid> kept(ids.cbegin(), ids.cend());
        for (qsizetype row = m_ids.size() - 1; row >= 0;) {
            if (kept.contains(m_ids.at(row))) {
                --row;
                continue;
            }
            qsizetype first = row;
            while (first > 0 && !kept.contains(m_ids.at(first - 1)))
                --first;
            beginRemoveRows({}, int(first), int(row));
            m_ids.remove(first, row - first + 1);
            m_positions.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }
        // The remaining rows must stand in the new order; then the new rows go in where they belong.
        qsizetype next = 0;
        bool inOrder = true;
        // Checks that the remaining ids are a subsequence of the new ones. With rows B A and new
        // ids A B, B matches at 1, nothing is left for A, and the model resets.
        for (const QUuid &id : std::as_const(m_ids)) {
            while (next < ids.size() && ids.at(next) != id)
                ++next;
            if (next == ids.size()) {
                inOrder = false;
                break;
            }
            ++next;
        }
        if (!inOrder) {
            beginResetModel();
            m_ids = ids;
            m_positions = positions;
            endResetModel();
            return;
        }
        for (qsizetype row = 0; row < ids.size();) {
            if (row < m_ids.size() && m_ids.at(row) == ids.at(row)) {
                ++row;
                continue;
            }
            qsizetype last = row;
            // The run of new ids ends before the id now standing at this row; past the last row it
            // takes all that is left.
            while (last + 1 < ids.size() && (row >= m_ids.size() || ids.at(last + 1) != m_ids.at(row)))
                ++last;
            beginInsertRows({}, int(row), int(last));
            // Placeholders make room and are filled before endInsertRows(), when views may read
            // the rows. Positions are still stale then, which task() copes with by comparing ids.
            m_ids.insert(row, last - row + 1, QUuid());
            m_positions.insert(row, last - row + 1, 0);
            for (qsizetype inserted = row; inserted <= last; ++inserted)
                m_ids[inserted] = ids.at(inserted);
            endInsertRows();
            row = last + 1;
        }
    }
    // Needed even when the ids are unchanged: a task hidden by the search may have come or gone
    // and shifted the positions.
    m_positions = positions;
    if (!m_ids.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
}

int RecentDeliveriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

const DeliveryTask *RecentDeliveriesModel::task(int row) const
{
    if (!m_store || row < 0 || row >= m_ids.size())
        return nullptr;
    const QList<DeliveryTask> &tasks = m_store->tasks();
    const QUuid &id = m_ids.at(row);
    const qsizetype position = m_positions.value(row, -1);
    if (position >= 0 && position < tasks.size() && tasks.at(position).id == id)
        return &tasks.at(position);
    // The store changed since the last refresh, which is queued: find the task by id.
    for (const DeliveryTask &task : tasks) {
        if (task.id == id)
            return &task;
    }
    return nullptr;
}

StatusBadgeContent RecentDeliveriesModel::badge(const DeliveryTask &task) const
{
    return taskBadgeContent(task, m_store ? m_store->downloadState(task.id) : CourtDownloadState {});
}

QVariant RecentDeliveriesModel::data(const QModelIndex &index, int role) const
{
    const DeliveryTask *task = this->task(index.row());
    if (!task)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A task was found, so m_store is not null here.
        return DeliveryTaskLabels::caseNumber(*task) + QStringLiteral("，") + DeliveryTaskLabels::courtName(*task)
               + QStringLiteral("，") + DeliveryTaskLabels::status(*task, m_store->downloadState(task->id));
    case taskIDRole:
        return task->id;
    default:
        return {};
    }
}
