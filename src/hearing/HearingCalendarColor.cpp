/*
 * Converts calendar colours between QColor and plain sRGB components, and picks the colour of a
 * new calendar. The choice compares every palette entry with the colours already in use through
 * the squared distance, so both share one scale with the matching threshold.
 */
#include "HearingCalendarColor.h"

#include <limits>

std::optional<HearingCalendarColor> HearingCalendarColor::fromColor(const std::optional<QColor> &color)
{
    if (!color || !color->isValid())
        return std::nullopt;
    // A colour held in another model such as HSV or CMYK is brought to RGB before its components
    // are read.
    const QColor rgb = color->toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    return HearingCalendarColor {.red = rgb.redF(), .green = rgb.greenF(), .blue = rgb.blueF(), .alpha = rgb.alphaF()};
}

QColor HearingCalendarColor::toColor() const
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

double HearingCalendarColor::distance(const HearingCalendarColor &other) const
{
    const double deltaRed = red - other.red;
    const double deltaGreen = green - other.green;
    const double deltaBlue = blue - other.blue;
    return deltaRed * deltaRed + deltaGreen * deltaGreen + deltaBlue * deltaBlue;
}

const QList<HearingCalendarColor> &HearingCalendarColor::palette()
{
    static const QList<HearingCalendarColor> colors {
        {0.88, 0.22, 0.27, 1}, {0.12, 0.48, 0.96, 1}, {0.12, 0.66, 0.42, 1}, {0.94, 0.49, 0.12, 1},
        {0.53, 0.29, 0.91, 1}, {0.02, 0.60, 0.70, 1}, {0.84, 0.14, 0.48, 1}, {0.59, 0.39, 0.20, 1},
        {0.31, 0.67, 0.13, 1}, {0.18, 0.42, 0.56, 1}, {0.72, 0.30, 0.74, 1}, {0.95, 0.69, 0.08, 1},
    };
    return colors;
}

// Each candidate is judged by its nearest neighbour among the existing colours, and the largest
// such distance wins. With only {0.88, 0.22, 0.27} in use, the blue {0.12, 0.48, 0.96} wins at
// about 1.12, ahead of {0.02, 0.60, 0.70} at about 1.07.
HearingCalendarColor HearingCalendarColor::mostDistinct(const QList<HearingCalendarColor> &existing)
{
    if (existing.isEmpty())
        return palette().first();
    HearingCalendarColor best = palette().first();
    // Below any squared distance, so the first candidate is taken even when its own distance is 0.
    double bestDistance = -1;
    for (const HearingCalendarColor &candidate : palette()) {
        double nearest = std::numeric_limits<double>::max();
        for (const HearingCalendarColor &color : existing)
            nearest = std::min(nearest, candidate.distance(color));
        if (nearest > bestDistance) {
            bestDistance = nearest;
            best = candidate;
        }
    }
    return best;
}
