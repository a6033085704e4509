#include "ui/design/AccessibleScrollArea.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

// Asked for each class of an object from the most derived one up; the item views, text fields and
// other scroll areas with a reading of their own are answered by Qt under their own class first.
QAccessibleInterface *scrollAreaReading(const QString &className, QObject *object)
{
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto *area = qobject_cast<QAbstractScrollArea *>(object);
    return area ? new AccessibleScrollArea(area) : nullptr;
}

} // namespace

AccessibleScrollArea::AccessibleScrollArea(QAbstractScrollArea *area)
    : QAccessibleWidget(area, QAccessible::Client)
{
}

void AccessibleScrollArea::install()
{
    QAccessible::installFactory(scrollAreaReading);
}

bool AccessibleScrollArea::isValid() const
{
    return QAccessibleWidget::isValid() && scrollArea()->viewport();
}

int AccessibleScrollArea::childCount() const
{
    return int(children().size());
}

QAccessibleInterface *AccessibleScrollArea::child(int index) const
{
    const QWidgetList shown = children();
    return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
}

int AccessibleScrollArea::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(children().indexOf(static_cast<QWidget *>(child->object())));
}

QAccessibleInterface *AccessibleScrollArea::childAt(int x, int y) const
{
    if (!scrollArea()->isVisible())
        return nullptr;
    for (QWidget *shown : children()) {
        if (QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(shown);
    }
    return nullptr;
}

QAbstractScrollArea *AccessibleScrollArea::scrollArea() const
{
    return static_cast<QAbstractScrollArea *>(widget());
}

QWidgetList AccessibleScrollArea::children() const
{
    const QAbstractScrollArea *area = scrollArea();
    QWidgetList shown;
    if (QWidget *viewport = area->viewport())
        shown.append(viewport);
    // Each scroll bar sits in a container of its own, which is the child a client reads.
    for (const QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        if (bar && bar->isVisible())
            shown.append(bar->parentWidget());
    }
    if (QWidget *corner = area->cornerWidget(); corner && corner->isVisible())
        shown.append(corner);
    return shown;
}
