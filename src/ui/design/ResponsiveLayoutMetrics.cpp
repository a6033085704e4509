/*
 * Sorts a window width into one of four classes, each with its own scales, sidebar width and text
 * size, and does the rounding that turns design sizes into pixels. Both scales are kept as whole
 * hundredths, so equal metrics compare exactly and the rounding is free of floating-point error.
 */
#include "ui/design/ResponsiveLayoutMetrics.h"

#include <QtGlobal>

ResponsiveLayoutMetrics ResponsiveLayoutMetrics::forWidth(double width)
{
    // Tested from the widest down, so each bound needs only its lower end: 1599.5 falls through to
    // standard, and anything below 1180 ends as compact.
    if (width >= 2200)
        return {.breakpoint = Breakpoint::expansive, .typeScaleHundredths = 130, .spacingScaleHundredths = 122,
                .sidebarWidth = 292, .textSizeCategory = TextSizeCategory::extraExtraLarge};
    if (width >= 1600)
        return {.breakpoint = Breakpoint::wide, .typeScaleHundredths = 115, .spacingScaleHundredths = 110,
                .sidebarWidth = 268, .textSizeCategory = TextSizeCategory::extraLarge};
    if (width >= 1180)
        return {.breakpoint = Breakpoint::standard, .typeScaleHundredths = 105, .spacingScaleHundredths = 103,
                .sidebarWidth = 252, .textSizeCategory = TextSizeCategory::large};
    return {.breakpoint = Breakpoint::compact, .typeScaleHundredths = 100, .spacingScaleHundredths = 100,
            .sidebarWidth = 248, .textSizeCategory = TextSizeCategory::large};
}

ResponsiveLayoutMetrics ResponsiveLayoutMetrics::defaultMetrics()
{
    // Equal to no result of `forWidth`: standard there has scales 105 and 103. A source that
    // starts with these values therefore signals a change at its first window width.
    return {.breakpoint = Breakpoint::standard, .typeScaleHundredths = 100, .spacingScaleHundredths = 100,
            .sidebarWidth = 248, .textSizeCategory = TextSizeCategory::large};
}

int ResponsiveLayoutMetrics::scaled(int designSize, int hundredths)
{
    const int product = designSize * hundredths;
    // Integer division drops the fraction towards zero, so a negative product is rounded as its
    // positive and negated: -50 at 115 gives -5750 and then -58, where adding 50 directly would
    // give -57.
    return product >= 0 ? (product + 50) / 100 : -((-product + 50) / 100);
}

const char *breakpointName(Breakpoint breakpoint)
{
    switch (breakpoint) {
    case Breakpoint::compact:
        return "compact";
    case Breakpoint::standard:
        return "standard";
    case Breakpoint::wide:
        return "wide";
    case Breakpoint::expansive:
        return "expansive";
    }
    // Each enumerator returns above; a value outside the enum must not get here.
    Q_UNREACHABLE();
}
