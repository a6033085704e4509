/*
 * Paints one word on a rounded patch of its tint and sizes the widget to fit that word. Measuring
 * and painting share currentFont(), so the hint matches the drawn text. A new word or a style
 * change therefore needs new geometry as well as a repaint.
 */
#include "SettingsBadge.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"

#include <QFontMetrics>
#include <QPainter>

// The metrics are kept by reference, so their source must outlive the badge.
SettingsBadge::SettingsBadge(const LayoutMetricsSource &metrics, QString word, AppPalette::Token tint, Outline outline,
                             QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_word(std::move(word)), m_tint(tint), m_outline(outline)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followStyle(this, metrics, [this] {
        updateGeometry();
        update();
    });
}

void SettingsBadge::setWord(const QString &word, AppPalette::Token tint)
{
    m_word = word;
    m_tint = tint;
    updateGeometry();
    update();
}

QFont SettingsBadge::currentFont() const
{
    return AppFonts::font(AppFontStyle::scaled(10, AppFontWeight::semibold), m_metrics.metrics());
}

QSize SettingsBadge::sizeHint() const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const QFontMetrics font(currentFont());
    // A word measuring 30 by 13 with paddings of 7 and 4 gives 44 by 21.
    return {font.horizontalAdvance(m_word) + 2 * metrics.s(7), font.height() + 2 * metrics.s(4)};
}

void SettingsBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stays empty for Outline::none, and the panel then gets no outline colour.
    std::optional<QColor> outline;
    if (m_outline == Outline::tinted)
        outline = AppPalette::color(m_tint, 0.2);
    paintRoundedPanel(painter, rect(), 4, AppPalette::color(m_tint, 0.08), outline);
    painter.setFont(currentFont());
    painter.setPen(AppPalette::color(m_tint));
    painter.drawText(rect(), Qt::AlignCenter, m_word);
}
