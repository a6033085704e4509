/*
 * Draws a symbol centred on a rounded tile. The first constructor leaves the sizes to setSizes;
 * the second delegates to it and then hands followStyle a callback that derives them from the
 * metrics.
 */
#include "ui/design/SymbolTile.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QPainter>

SymbolTile::SymbolTile(QString symbolName, AppPalette::Token tint, Look look, QWidget *parent)
    : QWidget(parent)
    , m_symbolName(std::move(symbolName))
    , m_tint(tint)
    , m_look(look)
{
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

SymbolTile::SymbolTile(const LayoutMetricsSource &metrics, int side, int symbolSize, QString symbolName,
                       AppPalette::Token tint, Look look, QWidget *parent)
    : SymbolTile(std::move(symbolName), tint, look, parent)
{
    // The callback holds the metrics by reference and the sizes unscaled, so each run starts from
    // the original numbers. Tile and symbol scale separately, through s and t.
    followStyle(this, metrics, [this, &metrics, side, symbolSize] {
        setSizes(metrics.metrics().s(side), metrics.metrics().t(symbolSize));
    });
}

void SymbolTile::setSymbol(const QString &symbolName, AppPalette::Token tint)
{
    if (symbolName == m_symbolName && tint == m_tint)
        return;
    m_symbolName = symbolName;
    m_tint = tint;
    update();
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
    // Without a fill of its own the tile takes the symbol's tint, at the look's opacity.
    const QColor fill = AppPalette::color(m_look.fill.value_or(m_tint), m_look.fillOpacity);
    paintRoundedPanel(painter, rect(), m_look.radius, fill);
    // An unknown name gives a null pixmap, which draws nothing and leaves the bare tile.
    const QPixmap symbol = SymbolIcons::pixmap(m_symbolName, m_tint, m_symbolSize, devicePixelRatioF());
    painter.drawPixmap((width() - m_symbolSize) / 2, (height() - m_symbolSize) / 2, symbol);
}
