/*
 * Draws a widget's shadow from an event filter on the widget's parent. A second filter, on the
 * widget itself, follows its changes of parent and geometry and asks the parent to repaint around
 * it. Both filters let events continue, so the parent's own painting and then its children come on
 * top of the shadow.
 */
#include "ui/design/DropShadow.h"

#include "ui/design/RoundedPanel.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <QtMath>

DropShadow::DropShadow(QWidget *widget, Style style) : QObject(widget), m_widget(widget), m_style(style)
{
    widget->installEventFilter(this);
    attachToParent();
}

void DropShadow::setStyle(Style style)
{
    m_style = style;
    updateParent();
}

void DropShadow::attachToParent()
{
    // Also covers a widget that still has no parent; the shadow then waits for a ParentChange
    // event.
    if (m_parent == m_widget->parentWidget())
        return;
    // The old parent is released first, or it would go on painting a shadow for a widget it no
    // longer holds. `m_parent` clears itself if that parent is destroyed.
    if (m_parent)
        m_parent->removeEventFilter(this);
    m_parent = m_widget->parentWidget();
    if (m_parent)
        m_parent->installEventFilter(this);
}

void DropShadow::updateParent()
{
    if (!m_parent)
        return;
    // The farthest the shadow can extend on any side, plus a pixel of margin: blur 10.5 and offset
    // -4 give 15 + 1 = 16.
    const int reach = qCeil(m_style.blurRadius + qAbs(m_style.offsetY)) + 1;
    m_parent->update(m_widget->geometry().adjusted(-reach, -reach, reach, reach));
}

bool DropShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::ParentChange:
            attachToParent();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            updateParent();
            break;
        default:
            break;
        }
        return false;
    }
    // A paint event goes to the parent even while the widget is hidden, so visibility is tested
    // here to avoid a shadow with nothing above it.
    if (watched == m_parent && event->type() == QEvent::Paint && m_widget->isVisible()) {
        QColor color = m_style.color;
        color.setAlphaF(m_style.opacity * m_widget->windowOpacity());
        QPainter painter(m_parent);
        paintRoundedShadow(painter, QRectF(m_widget->geometry()), m_style.cornerRadius, color, m_style.blurRadius,
                           m_style.offsetY);
    }
    return false;
}
