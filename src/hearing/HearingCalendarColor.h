#pragma once

#include <QColor>
#include <QList>

#include <optional>

// A calendar colour in sRGB, each component from 0 to 1.
struct HearingCalendarColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const HearingCalendarColor &) const = default;

    // Nothing when there is no colour or it cannot be expressed in sRGB.
    static std::optional<HearingCalendarColor> fromColor(const std::optional<QColor> &color);
    QColor toColor() const;

    // The squared distance over red, green and blue; alpha is ignored.
    double distance(const HearingCalendarColor &other) const;
    bool matches(const HearingCalendarColor &other) const { return distance(other) < 0.01; }

    // The colours a new calendar may get, in order of preference.
    static const QList<HearingCalendarColor> &palette();
    // The palette colour farthest from all the given ones; the earliest wins a tie.
    static HearingCalendarColor mostDistinct(const QList<HearingCalendarColor> &existing);
};
