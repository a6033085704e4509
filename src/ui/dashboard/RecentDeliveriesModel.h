#pragma once

#include "model/DeliveryTask.h"
#include "ui/design/StatusBadgeContent.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QUuid>

class DeliveryStore;

// The recent deliveries table's rows: the ids of the store's tasks that the page's search keeps, newest
// first. A refresh changes the rows in place (removals, insertions, then a change of every row's data),
// so the view keeps its scroll position; only a reordering of the remaining rows resets the model.
class RecentDeliveriesModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { taskIDRole = Qt::UserRole + 1 };

    explicit RecentDeliveriesModel(const DeliveryStore &store, QObject *parent = nullptr);

    // Re-reads the store's tasks with this (trimmed) query.
    void refresh(const QString &query);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QUuid taskID(int row) const { return m_ids.value(row); }
    // The store's current copy of the row's task; nothing when it has gone meanwhile.
    const DeliveryTask *task(int row) const;
    // The row's status badge, which reads the task's download state.
    StatusBadgeContent badge(const DeliveryTask &task) const;
    const QList<QUuid> &taskIDs() const { return m_ids; }

private:
    void apply(const QList<QUuid> &ids, const QList<qsizetype> &positions);

    QPointer<const DeliveryStore> m_store;
    QList<QUuid> m_ids;
    QList<qsizetype> m_positions; // each row's position in the store's list at the last refresh
};
