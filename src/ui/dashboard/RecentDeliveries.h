#pragma once

#include "model/DeliveryTask.h"

#include <QList>
#include <QString>

// The recent deliveries table's decisions: which tasks the page's search keeps, the heading's detail and
// the empty state. Searching trims the text; a text of only blanks is no search.
namespace RecentDeliveries {

QString query(const QString &searchText);
// The case number, then the court, then any document name contains the trimmed query (ignoring case).
bool matchesSearch(const DeliveryTask &task, const QString &query);
// The positions, in the store's order, of the tasks to list: all of them for an empty query.
QList<qsizetype> filteredPositions(const QList<DeliveryTask> &tasks, const QString &query);

QString headingDetail(const QString &query, qsizetype rowCount);

struct EmptyState {
    QString symbol {};
    QString title {};
    QString detail {};

    bool operator==(const EmptyState &) const = default;
};

EmptyState emptyState(const QString &query);

} // namespace RecentDeliveries
