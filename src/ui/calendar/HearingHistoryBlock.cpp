/*
 * Fills its whole rectangle with the input colour at an adjustable opacity. The colour is looked
 * up while painting, so an appearance change needs only a repaint.
 */
#include "HearingHistoryBlock.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <QPainter>

HearingHistoryBlock::HearingHistoryBlock(QWidget *parent) : QWidget(parent)
{
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void HearingHistoryBlock::setFillOpacity(qreal opacity)
{
    m_fillOpacity = opacity;
    update();
}

void HearingHistoryBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::inputFill, m_fillOpacity));
}
