#pragma once

#include "hearing/HearingCalendarCaseItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

// One section of the schedule list over hearing ids: an optional header row that scrolls with the
// rows, then one row per hearing. A new list updates the rows in place (removals, insertions and
// changed rows), so the view keeps its scroll position.
class HearingScheduleModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { itemIDRole = Qt::UserRole + 1, isHeaderRole, isSelectedRole, isLastRole };

    explicit HearingScheduleModel(bool isHistorical, QObject *parent = nullptr);

    bool isHistorical() const { return m_isHistorical; }
    // The header row "title … count"; none for the history.
    void setHeaderTitle(std::optional<QString> title);
    std::optional<QString> headerTitle() const { return m_headerTitle; }
    void setItems(const QList<HearingCalendarCaseItem> &items);
    const QList<HearingCalendarCaseItem> &items() const { return m_items; }
    void setSelectedID(const std::optional<QString> &selectedID);

    // The hearing of a row; none for the header.
    const HearingCalendarCaseItem *itemAt(const QModelIndex &index) const;
    QModelIndex indexOfItem(const QString &itemID) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int headerRows() const { return m_headerTitle ? 1 : 0; }
    void rebuildIndex();
    void changedRow(int itemRow);

    bool m_isHistorical;
    std::optional<QString> m_headerTitle;
    QList<HearingCalendarCaseItem> m_items;
    QList<QString> m_ids;
    QHash<QString, int> m_rowByID;
    std::optional<QString> m_selectedID;
};
