/*
 * Fills its whole area with the border colour and fixes its thickness to one pixel, repainting
 * when the appearance changes.
 */
#include "ui/dashboard/DashboardRule.h"

#include "ui/design/AppAppearance.h"

#include <QPainter>

DashboardRule::DashboardRule(Qt::Orientation orientation, qreal opacity, QWidget *parent)
    : QWidget(parent), m_opacity(opacity)
{
    setOrientation(orientation);
    // QWidget::update has several overloads; qOverload picks the one without arguments.
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void DashboardRule::setOrientation(Qt::Orientation orientation)
{
    if (orientation == Qt::Horizontal) {
        // A fixed size sets both minimum and maximum, so both limits left by the other orientation
        // must be lifted before the line can stretch.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void DashboardRule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::border, m_opacity));
}
