#pragma once

#include <QStyledItemDelegate>

class InboxTaskListModel;
class LayoutMetricsSource;

// Paints one inbox row: the status tile, the case number over the court, the status badge over the
// received time; the selected row with a soft accent fill and an accent bar at its leading edge, a
// played-down row at reduced opacity unless selected, and a hairline under every row but the last.
class InboxTaskRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    InboxTaskRowDelegate(const LayoutMetricsSource &metrics, const InboxTaskListModel &model, bool deemphasized,
                         QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Every row has this height at the current metrics.
    int rowHeight() const;

private:
    const LayoutMetricsSource &m_metrics;
    const InboxTaskListModel &m_model;
    bool m_deemphasized;
};
