#pragma once

#include "ui/review/ReviewQueueLayout.h"

#include <QStyledItemDelegate>
#include <QUuid>

#include <optional>

class LayoutMetricsSource;
class ReviewQueueModel;
struct ReviewQueueRow;

// Paints one review task as the table's row: status badge, case, stop reason, receipt time and the
// action column with its primary button, final-ignore button and full-message link, and turns clicks
// on those three into signals carrying the task's id. The controls show hover and pressed states; the
// current row of a focused list rings its focused control, which the view moves with the keyboard.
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

    // The control of the current row that the keyboard works on.
    Control focusedControl() const { return m_focusedControl; }
    void setFocusedControl(Control control) { m_focusedControl = control; }
    // Runs `control` of `row` as a click would; false when it is disabled.
    bool trigger(int row, Control control);
    // Turns the busy indicator one step further.
    void advanceSpinner() { m_spinnerAngle = (m_spinnerAngle + 30) % 360; }
    // The pointer left the list.
    void clearHover();

Q_SIGNALS:
    void primaryClicked(const QUuid &taskID);
    void ignoreClicked(const QUuid &taskID);
    void showFullMessageClicked(const QUuid &taskID);
    // A control's look changed (hover, pressed); the row needs painting again.
    void rowNeedsPaint(int row);

private:
    struct ControlAt {
        int row = -1;
        Control control = Control::primary;

        bool operator==(const ControlAt &) const = default;
    };
    struct ControlLook {
        bool enabled = true;
        bool hovered = false;
        bool pressed = false;
        bool focused = false;
    };

    std::optional<ControlAt> controlAt(const QRect &rowRect, int row, const QPoint &point) const;
    ControlLook look(int row, Control control, bool rowHasFocus, bool enabled) const;
    void setHover(std::optional<ControlAt> hover);
    int buttonHeight() const;
    int linkHeight() const;
    QRect contentRect(const QRect &rowRect) const;
    void paintButton(QPainter &painter, const QRect &rect, const QString &title, const QString &symbol,
                     bool prominent, const ControlLook &look, bool showsProgress) const;
    void paintFocusRing(QPainter &painter, const QRect &rect) const;

    const LayoutMetricsSource &m_metrics;
    const ReviewQueueModel &m_model;
    Control m_focusedControl = Control::primary;
    std::optional<ControlAt> m_hover;
    std::optional<ControlAt> m_pressed;
    int m_spinnerAngle = 90;
};
