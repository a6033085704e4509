#pragma once

#include <QObject>
#include <QTimer>

class QContextMenuEvent;
class QKeyEvent;
class QListView;
class ReviewQueueModel;
class ReviewQueueRowDelegate;

// The review table's rows as controls: the keyboard moves between rows (Up, Down) and between a row's
// actions (Tab, Shift+Tab, Left, Right) and runs the focused one (Return, Enter, Space); the pointer's
// hover and press repaint the control under it; a context menu (or Ctrl+C) copies the row's texts; the
// busy indicator of a working row turns, unless the desktop asks for less motion.
class ReviewRowInteraction final : public QObject
{
    Q_OBJECT

public:
    ReviewRowInteraction(QListView &list, ReviewQueueRowDelegate &delegate, const ReviewQueueModel &model,
                         QObject *parent = nullptr);

    // After the rows changed: starts or stops the busy indicator, names the focused control.
    void rowsChanged();
    bool isSpinning() const { return m_spinner.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPressed(QKeyEvent *event);
    void showContextMenu(const QPoint &viewportPoint, int row);
    void moveFocusedControl(int step);
    void describeFocus();
    int currentRow() const;
    void repaintRow(int row);
    void turnSpinner();

    QListView &m_list;
    ReviewQueueRowDelegate &m_delegate;
    const ReviewQueueModel &m_model;
    QTimer m_spinner;
};
