/*
 * Paints a one-pixel rule whose colour is looked up again at each paint, which is why a plain
 * repaint is enough when the appearance changes.
 */
#include "CalendarDivider.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <QPainter>

CalendarDivider::CalendarDivider(qreal opacity, QWidget *parent) : QWidget(parent), m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void CalendarDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::border, m_opacity));
}
