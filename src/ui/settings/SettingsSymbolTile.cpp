/*
 * Centres a symbol on a filled rounded square. setSizes() fixes the square and the symbol
 * together, and paintEvent() looks up the colours and the pixmap each time, so a change of
 * appearance needs only a repaint.
 */
#include "SettingsSymbolTile.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QPainter>

SettingsSymbolTile::SettingsSymbolTile(QString symbolName, AppPalette::Token tint, AppPalette::Token fill,
                                       qreal fillOpacity, qreal radius, QWidget *parent)
    : QWidget(parent), m_symbolName(std::move(symbolName)), m_tint(tint), m_fill(fill), m_fillOpacity(fillOpacity),
      m_radius(radius)
{
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void SettingsSymbolTile::setSizes(int side, int symbolSize)
{
    setFixedSize(side, side);
    m_symbolSize = symbolSize;
    update();
}

void SettingsSymbolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(painter, rect(), m_radius, AppPalette::color(m_fill, m_fillOpacity));
    // The pixmap is requested for the screen's pixel ratio and centred by its device-independent
    // size; at a ratio of 2 its raw size would put it off centre.
    const QPixmap symbol = SymbolIcons::pixmap(m_symbolName, m_tint, m_symbolSize, devicePixelRatioF());
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbol);
}
