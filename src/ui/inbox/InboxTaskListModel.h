#pragma once

#include "ui/inbox/InboxTaskRowContent.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

// One inbox list as a model over task ids, each row holding what its row shows. A new list is applied
// in place: removed rows are removed, new ones inserted, moved ones moved and changed ones reported, so
// the view keeps its scroll position and nothing is rebuilt for rows that did not change.
class InboxTaskListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { taskIDRole = Qt::UserRole + 1 };

    explicit InboxTaskListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setRows(const QList<InboxTaskRowInput> &rows);
    void setSelection(const std::optional<QUuid> &selection);

    const InboxTaskRowInput &row(int index) const { return m_rows.at(index); }
    bool isSelected(int index) const { return m_selection && m_rows.at(index).id == *m_selection; }
    // -1 when the task is not listed.
    int indexOf(const QUuid &taskID) const;
    QList<QUuid> taskIDs() const;

private:
    void removeMissing(const QHash<QUuid, int> &next);
    void emitChanged(int first, int last);

    QList<InboxTaskRowInput> m_rows;
    std::optional<QUuid> m_selection;
};
