/*
 * Draws a short text, optionally led by a symbol and backed by a tinted chip. sizeHint and
 * paintEvent build on the same symbol gap and paddings, so a change to one must be matched in the
 * other or the text is cut off or sits off centre. Setters that affect the width also call
 * updateGeometry, while a colour change only repaints.
 */
#include "CalendarTagLabel.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QFontMetrics>
#include <QPainter>

CalendarTagLabel::CalendarTagLabel(const LayoutMetricsSource &metrics, AppFontStyle font, AppPalette::Token color,
                                   std::optional<Chip> chip, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_font(font), m_color(color), m_chip(chip)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followStyle(this, metrics, [this] {
        // The font is stored on the widget because measuring, the symbol size and painting all
        // read it back through font().
        setFont(AppFonts::font(m_font, m_metrics.metrics()));
        updateGeometry();
        update();
    });
}

void CalendarTagLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void CalendarTagLabel::setSymbolName(const QString &symbolName)
{
    m_symbolName = symbolName;
    updateGeometry();
    update();
}

void CalendarTagLabel::setColor(AppPalette::Token color)
{
    m_color = color;
    update();
}

int CalendarTagLabel::symbolGap() const
{
    // The symbol is a square as high as the font's pixel size, followed by a gap. pixelSize() is
    // -1 for a font sized in points, so the font must be set in pixels.
    return m_symbolName.isEmpty() ? 0 : font().pixelSize() + m_metrics.metrics().s(5);
}

QSize CalendarTagLabel::sizeHint() const
{
    const QFontMetrics fontMetrics(font());
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const int horizontal = m_chip ? metrics.s(m_chip->horizontalPadding) : 0;
    const int vertical = m_chip ? metrics.s(m_chip->verticalPadding) : 0;
    // With a text 40 wide and 14 high, a symbol gap of 15 and paddings of 6 and 2, this gives 40 +
    // 15 + 12 = 67 by 14 + 4 = 18.
    return {fontMetrics.horizontalAdvance(m_text) + symbolGap() + 2 * horizontal, fontMetrics.height() + 2 * vertical};
}

void CalendarTagLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = AppPalette::color(m_color);
    if (m_chip) {
        // Without a given radius, half the height makes the ends fully round.
        const qreal radius = m_chip->cornerRadius.value_or(height() / 2.0);
        paintRoundedPanel(painter, rect(), radius, AppPalette::color(m_color, m_chip->fillOpacity));
    }
    const QSize hint = sizeHint();
    // The hint already includes both paddings, so the left one is added back after centring: width
    // 80 and hint 67 give 13 / 2 = 6, plus a padding of 6, so x is 12.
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
