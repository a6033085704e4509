#pragma once

#include "ui/review/ReviewQueueLayout.h"

#include <QStyledItemDelegate>
#include <QUuid>

class LayoutMetricsSource;
class ReviewQueueModel;
struct ReviewQueueRow;

// Paints one review task as the table's row: status badge, case, stop reason, receipt time and the
// action column with its primary button, final-ignore button and full-message link, and turns clicks
// on those three into signals carrying the task's id.
class ReviewQueueRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Control { primary, ignore, link };

    ReviewQueueRowDelegate(const LayoutMetricsSource &metrics, const ReviewQueueModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where a control of a row drawn in `rowRect` lies; tests click there.
    QRect controlRect(const QRect &rowRect, Control control) const;

Q_SIGNALS:
    void primaryClicked(const QUuid &taskID);
    void ignoreClicked(const QUuid &taskID);
    void showFullMessageClicked(const QUuid &taskID);

private:
    int buttonHeight() const;
    int linkHeight() const;
    QRect contentRect(const QRect &rowRect) const;
    void paintButton(QPainter &painter, const QRect &rect, const QString &title, const QString &symbol,
                     bool prominent, bool enabled, bool showsProgress) const;

    const LayoutMetricsSource &m_metrics;
    const ReviewQueueModel &m_model;
};
