/*
 * Measures and paints a one-line text with an optional symbol before it and an optional chip
 * behind it, without child widgets. The setters store a value and request a repaint, and those
 * that can change the size also tell the layout. sizeHint() and paintEvent() share symbolGap() and
 * the chip's padding, so a change to the spacing in one has to be matched in the other.
 */
#include "ui/design/TagLabel.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QFontMetrics>
#include <QPainter>

TagLabel::TagLabel(const LayoutMetricsSource &metrics, AppFontStyle font, AppPalette::Token color,
                                   std::optional<Chip> chip, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_font(font), m_color(color), m_chip(chip)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followStyle(this, metrics, [this] {
        setFont(AppFonts::font(m_font, m_metrics.metrics()));
        updateGeometry();
        update();
    });
}

void TagLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The text is painted, not held by a label widget, so assistive tools get it through the
    // accessible name.
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TagLabel::setSymbolName(const QString &symbolName)
{
    m_symbolName = symbolName;
    updateGeometry();
    update();
}

void TagLabel::setColor(AppPalette::Token color)
{
    m_color = color;
    update();
}

int TagLabel::symbolGap() const
{
    // The symbol is a square as high as the font's pixel size, followed by a scaled gap of 5. The
    // font has to be sized in pixels, because pixelSize() is -1 for a font set in points.
    return m_symbolName.isEmpty() ? 0 : font().pixelSize() + m_metrics.metrics().s(5);
}

QSize TagLabel::sizeHint() const
{
    const QFontMetrics fontMetrics(font());
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const int horizontal = m_chip ? metrics.s(m_chip->horizontalPadding) : 0;
    const int vertical = m_chip ? metrics.s(m_chip->verticalPadding) : 0;
    // A 40 px text with a 12 px symbol, a gap of 5 and a padding of 8 is 40 + 17 + 16 = 73 px
    // wide.
    return {fontMetrics.horizontalAdvance(m_text) + symbolGap() + 2 * horizontal, fontMetrics.height() + 2 * vertical};
}

void TagLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = AppPalette::color(m_color);
    if (m_chip) {
        // Half the height makes the ends semicircles: a chip 24 px high gets a radius of 12.
        const qreal radius = m_chip->cornerRadius.value_or(height() / 2.0);
        std::optional<QColor> outline;
        if (m_chip->outlineOpacity)
            outline = AppPalette::color(m_color, *m_chip->outlineOpacity);
        paintRoundedPanel(painter, rect(), radius, AppPalette::color(m_color, m_chip->fillOpacity), outline);
    }
    const QSize hint = sizeHint();
    // Centres the hinted content when the widget is wider than its hint, then steps over the
    // padding: at width 100 and hint 73, x is 13 + 8 = 21, and the text after a 17 px symbol gap
    // starts at 38.
    int x = (width() - hint.width()) / 2 + (m_chip ? m_metrics.metrics().s(m_chip->horizontalPadding) : 0);
    if (!m_symbolName.isEmpty()) {
        const int size = font().pixelSize();
        painter.drawPixmap(x, (height() - size) / 2, SymbolIcons::pixmap(m_symbolName, color, size, devicePixelRatioF()));
        x += symbolGap();
    }
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
