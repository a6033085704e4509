/*
 * Drives widgets with synthetic mouse, key and input-method events and reads back the text they
 * show. Clicking by name goes through `find`, which gives nothing while the name is hidden or
 * shown twice, so the click polls until a single enabled match exists. The static click and typing
 * helpers act at once on the widget or view they are given, which the caller must have found and
 * made ready.
 */
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTest>

bool WindowDriver::click(const QString &objectName, int timeoutMilliseconds) const
{
    QWidget *widget = nullptr;
    // The condition looks the widget up afresh at each poll, so after success `widget` is the
    // match that passed, not one from an earlier poll that may be gone.
    const bool shown = waitUntil(
        [&] {
            widget = find(objectName);
            return widget != nullptr && widget->isEnabled();
        },
        timeoutMilliseconds);
    if (!shown)
        return false;
    click(widget);
    return true;
}

void WindowDriver::click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void WindowDriver::clickRow(QAbstractItemView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    // Must come before `visualRect`, which gives the row's place at the current scroll position in
    // the viewport's coordinates; hence the click goes to the viewport.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

void WindowDriver::typeText(QWidget *editor, const QString &text)
{
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QCoreApplication::sendEvent(editor, &typed);
}

QString WindowDriver::shownText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *textView = qobject_cast<const QTextEdit *>(widget))
        return textView->toPlainText();
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->toPlainText();
    return {};
}

QString WindowDriver::text(const QString &objectName) const
{
    const QWidget *widget = find(objectName);
    return widget ? shownText(widget) : QString();
}

QStringList WindowDriver::shownTexts(const QWidget *root)
{
    QStringList texts;
    if (!root)
        return texts;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        // Judged relative to `root`, so texts are collected even while `root` itself is not on
        // screen.
        if (!widget->isVisibleTo(root))
            continue;
        if (const QString text = shownText(widget); !text.isEmpty())
            texts.append(text);
    }
    return texts;
}

int WindowDriver::rowContaining(const QAbstractItemView *view, const QString &text)
{
    const QAbstractItemModel *model = view->model();
    // Looks at column 0 of the top-level rows; the first match wins, and case counts.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::DisplayRole).toString().contains(text))
            return row;
    }
    return -1;
}

bool WindowDriver::waitUntil(const std::function<bool()> &condition, int timeoutMilliseconds)
{
    return QTest::qWaitFor(condition, timeoutMilliseconds);
}
