#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Works a window as a user does: finds its shown controls by object name, clicks them, types into
// them and clicks rows of its lists. Sheets and panels opened over the window are found as well.
class WindowDriver
{
public:
    explicit WindowDriver(QWidget *window) : m_window(window) {}

    QWidget *window() const { return m_window; }

    // The one shown widget of this type and name; nothing when none or several are shown.
    template<typename T = QWidget>
    T *find(const QString &objectName) const
    {
        T *found = nullptr;
        if (!m_window)
            return nullptr;
        for (T *candidate : m_window->findChildren<T *>(objectName)) {
            if (!candidate->isVisible())
                continue;
            if (found)
                return nullptr;
            found = candidate;
        }
        return found;
    }

    // Waits until the widget is shown, then clicks its middle; false when it never showed or is disabled.
    bool click(const QString &objectName, int timeoutMilliseconds = 10000) const;
    static void click(QWidget *widget);
    // Clicks the middle of the row's cell, scrolling it into view first.
    static void clickRow(QAbstractItemView *view, int row);
    // Replaces the text of an editor as a user does: selects all, erases it and types the new text,
    // committed through the input method as Chinese text is.
    static void typeText(QWidget *editor, const QString &text);

    // The text a label, button or text view shows; empty for other widgets.
    static QString shownText(const QWidget *widget);
    // The text of the one shown widget with this name; empty when there is none.
    QString text(const QString &objectName) const;
    // Every text shown by labels, buttons and text views below `root`, in widget order.
    static QStringList shownTexts(const QWidget *root);
    // The row of `view` whose display text contains `text`; -1 when none.
    static int rowContaining(const QAbstractItemView *view, const QString &text);

    // Runs the event loop until `condition` holds; false when the time ran out first.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMilliseconds);

private:
    QPointer<QWidget> m_window;
};
