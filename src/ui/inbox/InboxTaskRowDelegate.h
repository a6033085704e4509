#pragma once

#include <QStyledItemDelegate>

#include <optional>

class InboxTaskListModel;
class LayoutMetricsSource;

// The inbox lists' InboxTaskRow, drawn by the list's item delegate instead of one button per row; what a row
// shows is its InboxTaskRowContent.
//
// Paints one inbox row: the status tile, the case number over the court, the status badge over the
// received time; the selected row with a soft accent fill and an accent bar at its leading edge, a
// played-down row at reduced opacity unless selected, and a hairline under every row but the last.
//
// A case number always shows whole. When the list's widest number does not fit beside the status stack,
// every row of the list stacks: the number takes the full width of the titles (on two lines when even
// that is short), the court goes under it and the badge and time under the court. A list whose rows all
// share one status (the archived column) may leave the badge out.
class InboxTaskRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Badge { shown, hidden };

    InboxTaskRowDelegate(const LayoutMetricsSource &metrics, const InboxTaskListModel &model, bool deemphasized,
                         Badge badge, QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Every row of the list has this height at the current metrics and list width.
    int rowHeight() const;
    // The list width at which the widest case number stands on one line when the rows stack.
    int oneLineStackedWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Arrangement {
        bool stacked = false;
        int numberLines = 1;
        bool operator==(const Arrangement &) const = default;
    };
    Arrangement arrangement() const;
    void rowsChanged();

    const LayoutMetricsSource &m_metrics;
    const InboxTaskListModel &m_model;
    bool m_deemphasized;
    Badge m_badge;
    QAbstractItemView *m_view;
    mutable std::optional<int> m_widestNumber;
    Arrangement m_laidOut;
};
