#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// A rounded rectangle filled and outlined with a one-pixel line that sits inside `rect`, as the design's
// panels, badges and fields are drawn. A transparent fill or no outline leaves that part out.
void paintRoundedPanel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
                       const std::optional<QColor> &outline = std::nullopt);
// A soft shadow under a rounded rectangle: `radius` blur, offset down by `offsetY`.
void paintRoundedShadow(QPainter &painter, const QRectF &rect, qreal cornerRadius, const QColor &color,
                        qreal blurRadius, qreal offsetY);
