/*
 * Paints a rounded panel behind the widget's children. Palette tokens are turned into colours at
 * each paint and not stored, so a plain repaint is enough to pick up a changed appearance.
 */
#include "ui/design/RoundedBox.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/RoundedPanel.h"

#include <QPainter>

RoundedBox::RoundedBox(Look look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    std::optional<QColor> outline;
    if (m_look.outline)
        outline = AppPalette::color(*m_look.outline, m_look.outlineOpacity);
    paintRoundedPanel(painter, rect(), m_look.radius, AppPalette::color(m_look.fill, m_look.fillOpacity), outline);
}
