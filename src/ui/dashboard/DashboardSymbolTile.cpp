/*
 * Draws a tinted rounded square behind a centred icon child. The design sizes are kept unscaled,
 * and each style change computes the real sizes from them again, so repeated changes add no
 * rounding error.
 */
#include "ui/dashboard/DashboardSymbolTile.h"

#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>

DashboardSymbolTile::DashboardSymbolTile(const LayoutMetricsSource &metrics, const QString &symbol, AppPalette::Token tint, int side,
                       int symbolSize, qreal fillOpacity, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_tint(tint), m_side(side), m_symbolSize(symbolSize),
      m_fillOpacity(fillOpacity), m_icon(new SymbolIcon(symbol, tint, symbolSize, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_icon, 0, Qt::AlignCenter);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void DashboardSymbolTile::setSymbol(const QString &symbol, AppPalette::Token tint)
{
    // The tint is used twice, by the icon and by the background painted here, so both are changed
    // together and the tile is repainted.
    m_tint = tint;
    m_icon->setSymbolName(symbol);
    m_icon->setTint(tint);
    update();
}

void DashboardSymbolTile::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    // The tile and its symbol follow different scales, so their proportion can vary with the
    // metrics.
    setFixedSize(metrics.s(m_side), metrics.s(m_side));
    m_icon->setPixelSize(metrics.t(m_symbolSize));
    update();
}

void DashboardSymbolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The corner radius is in plain pixels and does not grow with the tile.
    paintRoundedPanel(painter, rect(), 6, AppPalette::color(m_tint, m_fillOpacity));
}
