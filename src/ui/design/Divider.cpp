/*
 * Draws a thin line by filling the widget's own rectangle. The orientation fixes one dimension at
 * a pixel and lets the other grow, while the indent is applied only in painting, so changing it
 * never affects the layout.
 */
#include "ui/design/Divider.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, qreal opacity, QWidget *parent)
    : QWidget(parent)
    , m_opacity(opacity)
{
    setOrientation(orientation);
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void Divider::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    if (orientation == Qt::Horizontal) {
        // Releases the width that a vertical line fixes at 1; without this, a divider turned
        // horizontal would stay a single dot. The other branch does the same for the height.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::setIndent(int indent)
{
    m_indent = indent;
    update();
}

void Divider::paintEvent(QPaintEvent *)
{
    QRect line = rect();
    if (m_orientation == Qt::Horizontal && m_indent > 0) {
        // The gap belongs to the leading edge: with width 200 and indent 16 the line covers 16 to
        // 200 left to right, and 0 to 184 right to left.
        const int start = layoutDirection() == Qt::LeftToRight ? m_indent : 0;
        line = QRect(start, 0, qMax(0, width() - m_indent), height());
    }
    QPainter(this).fillRect(line, AppPalette::color(AppPalette::border, m_opacity));
}
