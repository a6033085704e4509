#pragma once

#include "ui/design/TextSizeCategory.h"

// How every screen scales its type and spacing with the width of its main window.
//
// Sizes: a design size N becomes s(N) (spacing: paddings, stack spacings, fixed widths and heights, icon
// frames, offsets) or t(N) (font sizes), computed in integer hundredths and rounded half away from zero,
// so 50 × 1.15 gives 58. Corner radii, outline widths, opacities and shadows are never scaled.
//
// Who produces it: each main window's RootView alone, from the window's full width, through the
// LayoutMetricsSource it owns (LayoutMetricsSource.h). Screens and components receive that source in
// their constructor and follow its `metricsChanged()`; a widget outside a main window (the settings
// window, tests) gets a source holding `defaultMetrics()`: standard, both scales 1, sidebar 248.
struct ResponsiveLayoutMetrics {
    // Declared narrow to wide; compare by equality or membership, never by order.
    enum class Breakpoint { compact, standard, wide, expansive };

    Breakpoint breakpoint = Breakpoint::standard;
    int typeScaleHundredths = 100;
    int spacingScaleHundredths = 100;
    int sidebarWidth = 248;
    // The fixed size category of the platform's text styles inside the window.
    TextSizeCategory textSizeCategory = TextSizeCategory::large;

    bool operator==(const ResponsiveLayoutMetrics &) const = default;

    // The classification of a window's content width; the bounds are inclusive (1180 is standard).
    static ResponsiveLayoutMetrics forWidth(double width);
    // What a view reads outside a main window's root.
    static ResponsiveLayoutMetrics defaultMetrics();

    // N×s and N×t in whole pixels.
    int s(int designSize) const { return scaled(designSize, spacingScaleHundredths); }
    int t(int designSize) const { return scaled(designSize, typeScaleHundredths); }
    double typeScale() const { return typeScaleHundredths / 100.0; }
    double spacingScale() const { return spacingScaleHundredths / 100.0; }

    bool isWideOrExpansive() const
    {
        return breakpoint == Breakpoint::wide || breakpoint == Breakpoint::expansive;
    }

    // N × hundredths / 100, halves away from zero.
    static int scaled(int designSize, int hundredths);
};

using Breakpoint = ResponsiveLayoutMetrics::Breakpoint;

// ASCII names for test rows and screenshot file names.
const char *breakpointName(Breakpoint breakpoint);
