/*
 * Draws a one-pixel line in the border colour that leaves an indent free at the leading edge, and
 * repaints when the appearance changes.
 */
#include "SettingsSeparator.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <QPainter>

SettingsSeparator::SettingsSeparator(int indent, qreal opacity, QWidget *parent)
    : QWidget(parent), m_indent(indent), m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void SettingsSeparator::setIndent(int indent)
{
    m_indent = indent;
    update();
}

void SettingsSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // In a right-to-left layout the gap falls on the right. A width of 300 with an indent of 58
    // leaves 242 pixels either way.
    const int start = layoutDirection() == Qt::LeftToRight ? m_indent : 0;
    painter.fillRect(QRect(start, 0, qMax(0, width() - m_indent), 1), AppPalette::color(AppPalette::border, m_opacity));
}
