/*
 * Shows one line of text, shortened at paint time to the current width. The full text stays in
 * `m_text`, so widening the widget brings back more of it without any call. The height follows the
 * font, and the font follows the metrics, while the width is left to the layout.
 */
#include "ui/design/ElidedText.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QFontMetrics>
#include <QPainter>

ElidedText::ElidedText(const LayoutMetricsSource &metrics, AppFontStyle font, AppPalette::Token color, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_font(font), m_color(color)
{
    // Ignored makes the layout disregard the width hint, so a long text cannot claim room from its
    // neighbours.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    followStyle(this, metrics, [this] {
        setFixedHeight(QFontMetrics(currentFont()).height());
        update();
    });
}

void ElidedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The painted text may be cut, so the accessible name and the tooltip carry it whole.
    setAccessibleName(text);
    setToolTip(text);
    updateGeometry();
    update();
}

void ElidedText::setColorToken(AppPalette::Token color)
{
    m_color = color;
    update();
}

void ElidedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QFont ElidedText::currentFont() const
{
    return AppFonts::font(m_font, m_metrics.metrics());
}

QSize ElidedText::sizeHint() const
{
    const QFontMetrics metrics(currentFont());
    // The width of the uncut text, for a caller that asks for the hint or sets another size
    // policy.
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

QSize ElidedText::minimumSizeHint() const
{
    // Zero width lets a row shrink past the text; the height is still that of a full line.
    return {0, QFontMetrics(currentFont()).height()};
}

void ElidedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(currentFont());
    painter.setPen(AppPalette::color(m_color));
    // The painter's font is set before this, so the cut is measured in the font that is drawn.
    const QString shown = painter.fontMetrics().elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(rect(), int(m_alignment) | Qt::TextSingleLine, shown);
}
