/*
 * Serves a flat list of hearings with an optional header at row 0, and turns each new listing into
 * the smallest practical row changes. m_items and m_ids run in parallel, and m_rowByID maps an id
 * to its position in them; these positions don't count the header, so model rows are reached by
 * adding headerRows(). setItems removes, checks the order, inserts and updates, in that sequence.
 */
#include "HearingScheduleModel.h"

#include <QSet>

HearingScheduleModel::HearingScheduleModel(bool isHistorical, QObject *parent)
    : QAbstractListModel(parent), m_isHistorical(isHistorical)
{
}

void HearingScheduleModel::setHeaderTitle(std::optional<QString> title)
{
    // With a title both before and after, only the text of row 0 changes; with none in either case
    // nothing is emitted. Otherwise a row is inserted or removed.
    if (title.has_value() == m_headerTitle.has_value()) {
        m_headerTitle = std::move(title);
        if (m_headerTitle)
            Q_EMIT dataChanged(index(0), index(0));
        return;
    }
    if (title) {
        beginInsertRows({}, 0, 0);
        m_headerTitle = std::move(title);
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, 0);
        m_headerTitle.reset();
        endRemoveRows();
    }
}

void HearingScheduleModel::rebuildIndex()
{
    m_rowByID.clear();
    m_rowByID.reserve(m_ids.size());
    for (int row = 0; row < m_ids.size(); ++row)
        m_rowByID.insert(m_ids.at(row), row);
}

// Takes a position in m_items and adds the header offset before announcing the change.
void HearingScheduleModel::changedRow(int itemRow)
{
    const QModelIndex changed = index(itemRow + headerRows());
    Q_EMIT dataChanged(changed, changed);
}

void HearingScheduleModel::setItems(const QList<HearingCalendarCaseItem> &items)
{
    QList<QString> newIDs;
    newIDs.reserve(items.size());
    for (const HearingCalendarCaseItem &item : items)
        newIDs.append(item.id());
    const QSet<QString> kept(newIDs.cbegin(), newIDs.cend());

    // Rows that went, in runs from the bottom so the rows above keep their numbers.
    for (int row = m_items.size() - 1; row >= 0;) {
        if (kept.contains(m_ids.at(row))) {
            --row;
            continue;
        }
        // Extends the run upwards over neighbours that also went. With ids a, b, c, d and only a
        // and d kept, row 2 leads to first = 1, so items 1 to 2 go in one step, announced as rows
        // 2 to 3 under a header.
        int first = row;
        while (first > 0 && !kept.contains(m_ids.at(first - 1)))
            --first;
        beginRemoveRows({}, first + headerRows(), row + headerRows());
        m_items.remove(first, row - first + 1);
        m_ids.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // The map must now hold just the surviving ids: the order check and the insertion loop both
    // use it to tell old ids from new ones.
    rebuildIndex();

    // The remaining rows must come in the new order; a reordering (hearings passing into the
    // history) starts the list afresh.
    QList<QString> remainingInNewOrder;
    for (const QString &id : newIDs) {
        if (m_rowByID.contains(id))
            remainingInNewOrder.append(id);
    }
    // Survivors a, c with a new order of c, a differ here and cause a reset; new ids in between
    // don't, as they were left out of the comparison.
    if (remainingInNewOrder != m_ids) {
        beginResetModel();
        m_items = items;
        m_ids = newIDs;
        rebuildIndex();
        endResetModel();
        return;
    }

    // New rows, in runs, then the rows whose content changed.
    for (int row = 0; row < items.size();) {
        if (row < m_ids.size() && m_ids.at(row) == newIDs.at(row)) {
            if (!(m_items.at(row) == items.at(row))) {
                m_items[row] = items.at(row);
                changedRow(row);
            }
            ++row;
            continue;
        }
        int last = row;
        // Collects neighbouring new ids. Going from a, d to a, x, y, d, row 1 gives last = 2, both
        // are inserted at once, and the loop goes on at row 3 with d.
        while (last + 1 < items.size() && !m_rowByID.contains(newIDs.at(last + 1)))
            ++last;
        beginInsertRows({}, row + headerRows(), last + headerRows());
        for (int inserted = row; inserted <= last; ++inserted) {
            m_items.insert(inserted, items.at(inserted));
            m_ids.insert(inserted, newIDs.at(inserted));
        }
        endInsertRows();
        row = last + 1;
    }
    // Insertions shifted the rows below them, so the positions are computed again; the loop above
    // needed only to know which ids were present.
    rebuildIndex();
    // The last row lost or gained its divider.
    if (!m_items.isEmpty())
        changedRow(m_items.size() - 1);
    if (m_headerTitle)
        Q_EMIT dataChanged(index(0), index(0));
}

void HearingScheduleModel::setSelectedID(const std::optional<QString> &selectedID)
{
    if (selectedID == m_selectedID)
        return;
    const std::optional<QString> previous = m_selectedID;
    // Stored before the signals go out, so a view that reads isSelectedRole in response sees the
    // new state. Both the old and the new row are announced, if listed.
    m_selectedID = selectedID;
    for (const std::optional<QString> &id : {previous, selectedID}) {
        if (id && m_rowByID.contains(*id))
            changedRow(m_rowByID.value(*id));
    }
}

// Returns null for the header and for rows out of range. The pointer leads into m_items, so it
// must not be kept across a setItems call.
const HearingCalendarCaseItem *HearingScheduleModel::itemAt(const QModelIndex &index) const
{
    const int row = index.row() - headerRows();
    if (!index.isValid() || row < 0 || row >= m_items.size())
        return nullptr;
    return &m_items.at(row);
}

QModelIndex HearingScheduleModel::indexOfItem(const QString &itemID) const
{
    const auto found = m_rowByID.constFind(itemID);
    return found == m_rowByID.constEnd() ? QModelIndex() : index(found.value() + headerRows());
}

int HearingScheduleModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, hence 0 rows under a valid parent.
    return parent.isValid() ? 0 : int(m_items.size()) + headerRows();
}

QVariant HearingScheduleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const HearingCalendarCaseItem *item = itemAt(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item ? item->caseNumber : m_headerTitle.value_or(QString());
    case itemIDRole:
        return item ? item->id() : QVariant();
    case isHeaderRole:
        return item == nullptr;
    case isSelectedRole:
        // With no selection the comparison is false for each item, and the header is never
        // selected.
        return item && m_selectedID == item->id();
    case isLastRole:
        return item && index.row() == rowCount() - 1;
    default:
        return {};
    }
}
