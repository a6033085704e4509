#pragma once

#include <QStyledItemDelegate>

class LayoutMetricsSource;

// Paints a schedule row of HearingScheduleModel: the tile, the case number, the hearing time and the
// court and venue, a chevron, the selection fill and bar, and the divider under every row but the last.
// Also paints the section header row that scrolls with the upcoming rows.
class HearingCalendarRow final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit HearingCalendarRow(const LayoutMetricsSource &metrics, QObject *parent = nullptr);

    // The height of every hearing row at the current metrics.
    int rowHeight() const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintHeader(QPainter *painter, const QRect &rect, const QModelIndex &index) const;

    const LayoutMetricsSource &m_metrics;
};
