/*
 * Lays out a symbol tile beside a column of two labels and paints the rounded panel behind them.
 * The constructor builds the layout once, and applyStyle(), registered through followStyle(), sets
 * its margins and spacings from the current metrics. Subclasses fill the parts through the
 * protected accessors and pick the outline, which paintEvent() reads at the next repaint.
 */
#include "ui/design/SymbolTileCard.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolTile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

SymbolTileCard::SymbolTileCard(const LayoutMetricsSource &metrics, Look look, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_look(look)
    , m_tile(new SymbolTile(metrics, 30, look.symbolSize, {}, AppPalette::positive, {.radius = 6, .fillOpacity = 0.09}))
    , m_title(new AppLabel(metrics, {}, AppFontStyle::scaled(look.titleSize, AppFontWeight::semibold)))
    , m_detail(new AppLabel(metrics, {}, AppFontStyle::scaled(11), AppPalette::textSecondary))
    , m_texts(new QVBoxLayout)
    , m_row(new QHBoxLayout(this))
{
    // With the width hint ignored, a long text does not widen the card; the labels take what the
    // stretched column has left beside the tile.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_texts->setContentsMargins(0, 0, 0, 0);
    m_texts->addWidget(m_title);
    m_texts->addWidget(m_detail);
    m_row->addWidget(m_tile);
    m_row->addLayout(m_texts, 1);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void SymbolTileCard::setOutline(AppPalette::Token color, qreal opacity)
{
    m_outline = color;
    m_outlineOpacity = opacity;
    update();
}

void SymbolTileCard::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_row->setSpacing(metrics.s(12));
    // The free space comes on top of the trailing padding: where s() returns its argument, a
    // trailingSpace of 20 makes the right margin 35 while the left stays 15.
    m_row->setContentsMargins(metrics.s(15), metrics.s(m_look.verticalPadding),
                              metrics.s(15) + metrics.s(m_look.trailingSpace), metrics.s(m_look.verticalPadding));
    m_texts->setSpacing(metrics.s(m_look.textSpacing));
    update();
}

void SymbolTileCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::surface),
                      AppPalette::color(m_outline, m_outlineOpacity));
}
