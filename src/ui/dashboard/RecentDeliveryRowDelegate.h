#pragma once

#include <QStyledItemDelegate>

class LayoutMetricsSource;

// The recent deliveries table's RecentDeliveryRow, drawn by the table's item delegate instead of one button per
// row. Paints one recent delivery: received time, case number, court, documents and the status badge, in the
// table's five columns, with a divider under every row but the last.
class RecentDeliveryRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RecentDeliveryRowDelegate(const LayoutMetricsSource &metrics, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The five column widths for a row this wide (the documents column takes what is left).
    struct Columns {
        int time = 0;
        int caseNumber = 0;
        int court = 0;
        int documents = 0;
        int status = 0;
    };
    static Columns columns(const LayoutMetricsSource &metrics, int rowWidth);
    static QStringList columnTitles();

private:
    const LayoutMetricsSource &m_metrics;
};
