/*
 * Draws a numbered badge whose colour and font are looked up on every paint, so an appearance
 * change needs only a repaint.
 */
#include "StepNumberTile.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/RoundedPanel.h"

#include <QPainter>

StepNumberTile::StepNumberTile(int number, QWidget *parent) : QWidget(parent), m_number(number)
{
    setFixedSize(22, 22);
    // `qOverload<>` picks the no-argument `update()` among its overloads; `this` as receiver drops
    // the connection when the tile is destroyed.
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void StepNumberTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(painter, rect(), 4, AppPalette::color(AppPalette::brand));
    painter.setFont(AppFonts::font(10, AppFontWeight::bold));
    painter.setPen(Qt::white);
    // Drawn after the panel, which would otherwise cover the digits.
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}
