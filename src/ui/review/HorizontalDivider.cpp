/*
 * Fills its one-pixel height with the border colour. The colour is looked up on each paint, so the
 * repaint on an appearance change is enough to update it.
 */
#include "ui/review/HorizontalDivider.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <QPainter>

HorizontalDivider::HorizontalDivider(qreal opacity, QWidget *parent)
    : QWidget(parent)
    , m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void HorizontalDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppPalette::color(AppPalette::border, m_opacity));
}
