/*
 * Paints a symbol centred on a rounded square whose fill is the symbol's own colour at a tenth of
 * its strength. The constructor fixes the symbol, tint and corner radius, and setSizes() may
 * change the two sizes later. Nothing painted is stored, so repainting is enough to follow a new
 * appearance.
 */
#include "ui/review/SymbolTile.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QPainter>

SymbolTile::SymbolTile(QString symbolName, AppPalette::Token tint, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_symbolName(std::move(symbolName))
    , m_tint(tint)
    , m_radius(radius)
{
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void SymbolTile::setSizes(int side, int symbolSize)
{
    setFixedSize(side, side);
    m_symbolSize = symbolSize;
    update();
}

void SymbolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRoundedPanel(painter, rect(), m_radius, AppPalette::color(m_tint, 0.1));
    const QPixmap symbol = SymbolIcons::pixmap(m_symbolName, m_tint, m_symbolSize, devicePixelRatioF());
    // The size in logical pixels, not the pixmap's physical ones, so the symbol stays centred at
    // any device pixel ratio: a symbol 20 wide on a tile 36 wide starts at x = 8.
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbol);
}
