/*
 * Paints one line of text that is shortened with an ellipsis to whatever width the layout grants.
 * The full text stays available as the tooltip and accessible name. The font is derived from the
 * current metrics at each use, so measuring and painting agree after a style change.
 */
#include "ui/dashboard/DashboardElidedText.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QFontMetrics>
#include <QPainter>

DashboardElidedText::DashboardElidedText(const LayoutMetricsSource &metrics, AppFontStyle font, AppPalette::Token color, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_font(font), m_color(color)
{
    // Ignoring the width hint keeps a long text from widening its column; the height is fixed to
    // one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    followStyle(this, metrics, [this] {
        setFixedHeight(QFontMetrics(currentFont()).height());
        update();
    });
}

void DashboardElidedText::setText(const QString &text)
{
    // Repeated refreshes with the same text cost no new layout or repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    setToolTip(text);
    updateGeometry();
    update();
}

void DashboardElidedText::setColorToken(AppPalette::Token color)
{
    m_color = color;
    update();
}

void DashboardElidedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QFont DashboardElidedText::currentFont() const
{
    return AppFonts::font(m_font, m_metrics.metrics());
}

QSize DashboardElidedText::sizeHint() const
{
    const QFontMetrics metrics(currentFont());
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

QSize DashboardElidedText::minimumSizeHint() const
{
    // Zero width lets the layout shrink the line as far as it needs.
    return {0, QFontMetrics(currentFont()).height()};
}

void DashboardElidedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(currentFont());
    painter.setPen(AppPalette::color(m_color));
    // Shortened at paint time, so a resize needs no handling of its own.
    const QString shown = painter.fontMetrics().elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(rect(), int(m_alignment) | Qt::TextSingleLine, shown);
}
