/*
 * Turns list events into row actions by filtering the list for keys and focus changes and its
 * viewport for pointer leave and context menus. The list view holds the current row and the
 * delegate holds the focused control, so keys read both at the moment they arrive. Moving either
 * one ends in describeFocus(), which keeps the accessible description in step. The owner calls
 * rowsChanged() after the model's rows change, since no model signal is connected here.
 */
#include "ui/review/ReviewRowInteraction.h"

#include "ui/design/AppAppearance.h"
#include "ui/review/ReviewQueueModel.h"
#include "ui/review/ReviewQueueRowDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>

using Control = ReviewQueueRowDelegate::Control;

namespace {

// Left-to-right key order. The bounds 3 and 2 used below are this array's length and last index,
// so they change with it.
constexpr Control controlOrder[] = {Control::primary, Control::ignore, Control::link};

int controlPosition(Control control)
{
    for (int position = 0; position < 3; ++position) {
        if (controlOrder[position] == control)
            return position;
    }
    Q_UNREACHABLE();
}

void copyText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

} // namespace

// The list must already have its model: setModel() installs a new selection model, and the
// currentChanged connection below belongs to the one present now.
ReviewRowInteraction::ReviewRowInteraction(QListView &list, ReviewQueueRowDelegate &delegate,
                                           const ReviewQueueModel &model, QObject *parent)
    : QObject(parent), m_list(list), m_delegate(delegate), m_model(model)
{
    m_list.setFocusPolicy(Qt::StrongFocus);
    m_list.setAccessibleName(QStringLiteral("异常事项"));
    m_list.installEventFilter(this);
    m_list.viewport()->installEventFilter(this);
    connect(&m_delegate, &ReviewQueueRowDelegate::rowNeedsPaint, this, &ReviewRowInteraction::repaintRow);
    connect(m_list.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { describeFocus(); });
    m_spinner.setInterval(80);
    connect(&m_spinner, &QTimer::timeout, this, &ReviewRowInteraction::turnSpinner);
    // An appearance change reruns the spinner decision, so switching reduced motion takes effect
    // while a row is working.
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, &ReviewRowInteraction::rowsChanged);
}

void ReviewRowInteraction::rowsChanged()
{
    bool working = false;
    for (int row = 0; row < m_model.rowCount() && !working; ++row)
        working = m_model.row(row).showsProgress;
    if (working && !AppAppearance::shared().reducesMotion())
        m_spinner.start();
    else
        m_spinner.stop();
    describeFocus();
}

int ReviewRowInteraction::currentRow() const
{
    const QModelIndex current = m_list.currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ReviewRowInteraction::repaintRow(int row)
{
    if (row >= 0 && row < m_model.rowCount())
        m_list.viewport()->update(m_list.visualRect(m_model.index(row)));
}

void ReviewRowInteraction::turnSpinner()
{
    // The delegate's spinner advances once per tick, however many rows are working; only those
    // rows are then repainted.
    m_delegate.advanceSpinner();
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (m_model.row(row).showsProgress)
            repaintRow(row);
    }
}

void ReviewRowInteraction::describeFocus()
{
    // Screen readers hear the row (the model's accessible text) and, here, the action the keys work on.
    const int row = currentRow();
    if (row < 0) {
        m_list.setAccessibleDescription({});
        return;
    }
    const ReviewQueueRow &shown = m_model.row(row);
    QString name;
    switch (m_delegate.focusedControl()) {
    case Control::primary:
        name = shown.showsProgress ? QStringLiteral("正在处理") : shown.primary.title;
        break;
    case Control::ignore:
        name = ReviewQueueRules::finalIgnoreTitle();
        break;
    case Control::link:
        name = ReviewQueueRules::showFullMessageTitle();
        break;
    }
    // The link stays usable while the row's buttons are disabled. A working row with disabled
    // buttons and the primary control focused reads "正在处理（不可用）".
    const bool enabled = m_delegate.focusedControl() == Control::link || shown.buttonsEnabled;
    m_list.setAccessibleDescription(enabled ? name : name + QStringLiteral("（不可用）"));
}

void ReviewRowInteraction::moveFocusedControl(int step)
{
    // Clamped rather than wrapped: from position 2, a step of 1 gives 3, which is held at 2.
    const int position = qBound(0, controlPosition(m_delegate.focusedControl()) + step, 2);
    m_delegate.setFocusedControl(controlOrder[position]);
    repaintRow(currentRow());
    describeFocus();
}

bool ReviewRowInteraction::keyPressed(QKeyEvent *event)
{
    const int row = currentRow();
    // Without a current row the key goes on to the list view's own handling.
    if (row < 0)
        return false;
    if (event->matches(QKeySequence::Copy)) {
        copyText(m_model.row(row).texts.caseNumber);
        return true;
    }
    const int position = controlPosition(m_delegate.focusedControl());
    switch (event->key()) {
    case Qt::Key_Tab:
        // Tab leaves the list from the last control, or when any modifier but the keypad flag is
        // held; otherwise it steps to the next control.
        if (event->modifiers() & ~Qt::KeypadModifier || position == 2)
            return false; // out of the list, along the focus chain
        moveFocusedControl(1);
        return true;
    case Qt::Key_Backtab:
        if (position == 0)
            return false;
        moveFocusedControl(-1);
        return true;
    // Unlike Shift+Tab, Left at the first control is still consumed, so focus stays in the list.
    case Qt::Key_Left:
        moveFocusedControl(-1);
        return true;
    case Qt::Key_Right:
        moveFocusedControl(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_delegate.trigger(row, m_delegate.focusedControl());
        return true;
    case Qt::Key_Menu:
        showContextMenu(m_list.visualRect(m_model.index(row)).center(), row);
        return true;
    default:
        // Up and Down pass through here to the list view, whose currentChanged signal then
        // refreshes the description.
        return false;
    }
}

void ReviewRowInteraction::showContextMenu(const QPoint &viewportPoint, int row)
{
    const ReviewQueueRow &shown = m_model.row(row);
    const DeliveryTask &task = m_model.task(row);
    QMenu menu(&m_list);
    menu.setObjectName(QStringLiteral("reviewRowMenu"));
    // Each action captures its text by value, because exec() runs a nested event loop in which the
    // rows may change.
    QAction *caseNumber = menu.addAction(QStringLiteral("复制案号"), this,
                                         [text = task.caseNumber.value_or(QString())] { copyText(text); });
    caseNumber->setEnabled(task.caseNumber.has_value());
    if (task.partyNames && !task.partyNames->isEmpty())
        menu.addAction(QStringLiteral("复制当事人"), this,
                       [text = task.partyNames->join(QStringLiteral("、"))] { copyText(text); });
    menu.addAction(QStringLiteral("复制法院"), this, [text = shown.texts.courtName] { copyText(text); });
    menu.addAction(QStringLiteral("复制停止原因"), this, [text = shown.texts.reason] { copyText(text); });
    menu.exec(m_list.viewport()->mapToGlobal(viewportPoint));
}

bool ReviewRowInteraction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_list && event->type() == QEvent::KeyPress)
        return keyPressed(static_cast<QKeyEvent *>(event));
    // Only repaints; the event continues to the list.
    if (watched == &m_list && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        repaintRow(currentRow());
    if (watched == m_list.viewport() && event->type() == QEvent::Leave)
        m_delegate.clearHover();
    if (watched == m_list.viewport() && event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const QModelIndex index = m_list.indexAt(menuEvent->pos());
        if (!index.isValid())
            return false;
        // Makes the clicked row current first, so the menu and later keys act on the same row.
        m_list.setCurrentIndex(index);
        showContextMenu(menuEvent->pos(), index.row());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
