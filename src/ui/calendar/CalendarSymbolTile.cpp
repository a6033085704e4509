/*
 * Paints a symbol centred on a rounded panel, both in the same tint. The style callback fixes the
 * widget's size from the metrics, while setSymbol changes only what is painted, so a new symbol
 * never moves the layout.
 */
#include "CalendarSymbolTile.h"

#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QPainter>

CalendarSymbolTile::CalendarSymbolTile(const LayoutMetricsSource &metrics, Look look, QString symbolName,
                                       AppPalette::Token tint, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_look(look), m_symbolName(std::move(symbolName)), m_tint(tint)
{
    // The callback reads the stored metrics reference, so the metrics source must outlive the
    // tile.
    followStyle(this, metrics, [this] {
        const int side = m_metrics.metrics().s(m_look.frame);
        setFixedSize(side, side);
        update();
    });
}

void CalendarSymbolTile::setSymbol(const QString &symbolName, AppPalette::Token tint)
{
    if (symbolName == m_symbolName && tint == m_tint)
        return;
    m_symbolName = symbolName;
    m_tint = tint;
    update();
}

void CalendarSymbolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(painter, rect(), m_look.cornerRadius, AppPalette::color(m_tint, m_look.fillOpacity));
    // The symbol scales by t and the frame by s, so the offset is worked out from the actual
    // sizes: a 30 pixel tile with a 14 pixel symbol starts it at 8.
    const int size = m_metrics.metrics().t(m_look.symbolSize);
    const QPixmap symbol = SymbolIcons::pixmap(m_symbolName, m_tint, size, devicePixelRatioF());
    painter.drawPixmap((width() - size) / 2, (height() - size) / 2, symbol);
}
