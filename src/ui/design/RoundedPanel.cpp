/*
 * Draws rounded panels and their shadows with a painter the caller owns. Both functions save the
 * painter's state and restore it, so pen, brush and render hint don't leak into later drawing.
 */
#include "ui/design/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

void paintRoundedPanel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
                       const std::optional<QColor> &outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, radius, radius);
    }
    if (outline && outline->alpha() > 0) {
        QPen pen(*outline, 1.0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen covers half a pixel on each side of its path. Moving the path in by 0.5
        // puts the line on 0 to 1 instead of -0.5 to 0.5, where the widget's edge would clip it.
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inner, qMax<qreal>(0, radius - 0.5), qMax<qreal>(0, radius - 0.5));
    }
    painter.restore();
}

void paintRoundedShadow(QPainter &painter, const QRectF &rect, qreal cornerRadius, const QColor &color,
                        qreal blurRadius, qreal offsetY)
{
    if (color.alpha() == 0 || blurRadius <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Concentric outlines fading outwards approximate a Gaussian blur closely enough for faint shadows.
    const int steps = qMax(1, qRound(blurRadius));
    const QRectF base = rect.translated(0, offsetY);
    for (int step = steps; step >= 1; --step) {
        const qreal spread = blurRadius * step / steps;
        QColor layer = color;
        // With a blur of 10 there are 10 layers: the outermost gets 0.02 of the colour's alpha,
        // the innermost 0.2. Layers overlap, so the shadow darkens towards the rectangle.
        layer.setAlphaF(color.alphaF() * 2.0 / steps * (1.0 - qreal(step - 1) / steps));
        painter.setBrush(layer);
        const QRectF grown = base.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
        painter.drawRoundedRect(grown, cornerRadius + spread / 2, cornerRadius + spread / 2);
    }
    painter.restore();
}
