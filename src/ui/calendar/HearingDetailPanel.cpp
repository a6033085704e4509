/*
 * Paints a rounded background from the Look given at construction. Colours are looked up on each
 * paint, so the update requested when AppAppearance changes is enough to follow it.
 */
#include "HearingDetailPanel.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/RoundedPanel.h"

#include <QPainter>

HearingDetailPanel::HearingDetailPanel(Look look, QWidget *parent) : QWidget(parent), m_look(look)
{
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void HearingDetailPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without an outlineOpacity no border colour is looked up and nullopt is passed on.
    const std::optional<QColor> outline = m_look.outlineOpacity
        ? std::optional<QColor>(AppPalette::color(AppPalette::border, *m_look.outlineOpacity))
        : std::nullopt;
    paintRoundedPanel(painter, rect(), m_look.cornerRadius, AppPalette::color(m_look.fill, m_look.fillOpacity), outline);
}
