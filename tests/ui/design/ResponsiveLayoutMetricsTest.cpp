/*
 * Fixes the arithmetic of the responsive layout: which breakpoint a window width falls in, which
 * scales and sizes come with it, and how design sizes become whole pixels. Two tables build the
 * metrics from a width alone, one for the breakpoints and one for the rounding. The last test
 * covers the metrics used when there is no window width to go by.
 */
#include "ui/design/ResponsiveLayoutMetrics.h"

#include <gtest/gtest.h>

namespace {

struct BreakpointRow {
    const char *name;
    double width;
    Breakpoint breakpoint;
    // Scales are whole hundredths, so 105 stands for 1.05.
    int typeScaleHundredths;
    int spacingScaleHundredths;
    int sidebarWidth;
    TextSizeCategory textSizeCategory;
};

// Each bound belongs to the range above it: 1180 is standard while 1179.9 is still compact, so a
// width must not be rounded before it is classified. The last range has no upper limit, as 5000
// shows.
const BreakpointRow breakpointRows[] = {
    {"minimumWindow", 1080, Breakpoint::compact, 100, 100, 248, TextSizeCategory::large},
    {"justBelowStandard", 1179.9, Breakpoint::compact, 100, 100, 248, TextSizeCategory::large},
    {"standardBound", 1180, Breakpoint::standard, 105, 103, 252, TextSizeCategory::large},
    {"justBelowWide", 1599.9, Breakpoint::standard, 105, 103, 252, TextSizeCategory::large},
    {"wideBound", 1600, Breakpoint::wide, 115, 110, 268, TextSizeCategory::extraLarge},
    {"justBelowExpansive", 2199.9, Breakpoint::wide, 115, 110, 268, TextSizeCategory::extraLarge},
    {"expansiveBound", 2200, Breakpoint::expansive, 130, 122, 292, TextSizeCategory::extraExtraLarge},
    {"veryWide", 5000, Breakpoint::expansive, 130, 122, 292, TextSizeCategory::extraExtraLarge},
};

class BreakpointTest : public testing::TestWithParam<BreakpointRow> {};

TEST_P(BreakpointTest, ClassifiesTheWindowWidth)
{
    const BreakpointRow &row = GetParam();
    const ResponsiveLayoutMetrics metrics = ResponsiveLayoutMetrics::forWidth(row.width);
    EXPECT_EQ(metrics.breakpoint, row.breakpoint);
    EXPECT_EQ(metrics.typeScaleHundredths, row.typeScaleHundredths);
    EXPECT_EQ(metrics.spacingScaleHundredths, row.spacingScaleHundredths);
    EXPECT_EQ(metrics.sidebarWidth, row.sidebarWidth);
    EXPECT_EQ(metrics.textSizeCategory, row.textSizeCategory);
}

INSTANTIATE_TEST_SUITE_P(Rows, BreakpointTest, testing::ValuesIn(breakpointRows),
                         [](const testing::TestParamInfo<BreakpointRow> &info) { return info.param.name; });

// designSize goes in; spacing and type are the pixels expected from it under the two separate
// scales.
struct RoundingRow {
    const char *name;
    double width;
    int designSize;
    int spacing;
    int type;
};

// Halves round away from zero. At 1400 the scales are 103 and 105, so 10 gives 10.3 and 10.5,
// hence 10 and 11, and -50 gives -51.5 and -52.5, hence -52 and -53. In the wide row, 50 times 115
// hundredths is exactly 57.5 and gives 58, whereas 50 * 1.15 in doubles falls just below 57.5 and
// would round to 57.
const RoundingRow roundingRows[] = {
    {"tenAtStandardTypeRoundsHalfUp", 1400, 10, 10, 11},
    {"fortySixAtStandard", 1400, 46, 47, 48},
    {"fortySixAtExpansive", 2400, 46, 56, 60},
    {"twoAtExpansiveType", 2400, 2, 2, 3},
    {"twelveAtStandard", 1400, 12, 12, 13},
    {"fiftyAtWideTypeGivesFiftyEight", 1800, 50, 55, 58},
    {"compactKeepsDesignSizes", 1100, 37, 37, 37},
    {"negativeOffsetRoundsAwayFromZero", 1400, -50, -52, -53},
    {"zero", 2400, 0, 0, 0},
};

class RoundingTest : public testing::TestWithParam<RoundingRow> {};

TEST_P(RoundingTest, ScalesInWholePixels)
{
    const RoundingRow &row = GetParam();
    const ResponsiveLayoutMetrics metrics = ResponsiveLayoutMetrics::forWidth(row.width);
    EXPECT_EQ(metrics.s(row.designSize), row.spacing);
    EXPECT_EQ(metrics.t(row.designSize), row.type);
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundingTest, testing::ValuesIn(roundingRows),
                         [](const testing::TestParamInfo<RoundingRow> &info) { return info.param.name; });

TEST(ResponsiveLayoutMetricsTest, OutsideAWindowReadsStandardAtScaleOne)
{
    // No window width yields this mixture: the breakpoint is standard, yet the sizes stay unscaled
    // and the sidebar is 248 rather than 252. With the standard type scale, 10 would have become
    // 11.
    const ResponsiveLayoutMetrics metrics = ResponsiveLayoutMetrics::defaultMetrics();
    EXPECT_EQ(metrics.breakpoint, Breakpoint::standard);
    EXPECT_EQ(metrics.s(46), 46);
    EXPECT_EQ(metrics.t(10), 10);
    EXPECT_EQ(metrics.sidebarWidth, 248);
}

} // namespace
