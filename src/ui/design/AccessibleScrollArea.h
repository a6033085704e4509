#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;

// A scroll area as an assistive-technology client reads it: its viewport, then its scroll bars and
// corner widget while they show, as Qt's own reading gives them. Qt 6.4's own reading takes a child's
// number on trust, and a client asks for a child by the number it counted earlier: once a scroll bar
// hid meanwhile (the content was laid out anew), it read past its list and the program crashed. This
// one answers such a number with no child.
class AccessibleScrollArea final : public QAccessibleWidget
{
public:
    explicit AccessibleScrollArea(QAbstractScrollArea *area);

    // Makes every scroll area of the application read this way; call once after the QApplication
    // exists, before any window shows.
    static void install();

    bool isValid() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QAbstractScrollArea *scrollArea() const;
    QWidgetList children() const;
};
