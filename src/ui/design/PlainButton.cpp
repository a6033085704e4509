/*
 * Draws a button as bare text with an optional symbol after it, leaving clicks and the pressed
 * state to `QAbstractButton`. `sizeHint` and `paintEvent` compute the same text width, gap and
 * symbol side from the current metrics, so a change to one needs the same change in the other. The
 * fixed size policy holds the button to that hint.
 */
#include "ui/design/PlainButton.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcons.h"

#include <QFontMetrics>
#include <QPainter>

PlainButton::PlainButton(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font,
                         AppPalette::Token color, QWidget *parent)
    : QAbstractButton(parent), m_metrics(metrics), m_font(font), m_color(color)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followStyle(this, metrics, [this] {
        // The hint depends on the scaled font and symbol, so the layout must ask for it again
        // before a repaint can fit.
        updateGeometry();
        update();
    });
}

// Takes design sizes, which are scaled on each use and so follow later changes of metrics. An
// empty `symbol` leaves the text alone, with no gap.
void PlainButton::setTrailingSymbol(const QString &symbol, int symbolSize, int spacing)
{
    m_symbol = symbol;
    m_symbolSize = symbolSize;
    m_spacing = spacing;
    updateGeometry();
    update();
}

void PlainButton::setColorToken(AppPalette::Token color)
{
    m_color = color;
    update();
}

QFont PlainButton::currentFont() const
{
    return AppFonts::font(m_font, m_metrics.metrics());
}

QSize PlainButton::sizeHint() const
{
    const QFontMetrics fontMetrics(currentFont());
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    int width = fontMetrics.horizontalAdvance(text());
    int height = fontMetrics.height();
    if (!m_symbol.isEmpty()) {
        // With text 60 wide, spacing 4 and symbol size 12, scales of 1.10 and 1.15 add 4 + 14,
        // giving 78.
        width += metrics.s(m_spacing) + metrics.t(m_symbolSize);
        // A symbol taller than the line of text sets the height, or it would be clipped.
        height = std::max(height, metrics.t(m_symbolSize));
    }
    return {width, height};
}

void PlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Disabled is decided before pressed. The opacity stays on the painter, so it fades the symbol
    // along with the text.
    painter.setOpacity(isEnabled() ? (isDown() ? 0.7 : 1.0) : 0.46);
    painter.setFont(currentFont());
    const QColor color = AppPalette::color(m_color);
    painter.setPen(color);
    const QFontMetrics fontMetrics = painter.fontMetrics();
    const int textWidth = fontMetrics.horizontalAdvance(text());
    // Starts at the left edge rather than centred, because the symbol's position is counted from
    // the end of the text.
    painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_symbol.isEmpty())
        return;
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const int side = metrics.t(m_symbolSize);
    // Rendered in the text's colour and for the screen's pixel ratio, while `side` stays in
    // logical pixels as the positions do.
    const QPixmap symbol = SymbolIcons::pixmap(m_symbol, color, side, devicePixelRatioF());
    painter.drawPixmap(textWidth + metrics.s(m_spacing), (height() - side) / 2, symbol);
}
