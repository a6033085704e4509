/*
 * Checks how text styles turn into pixel sizes and weights, and how those reach the fonts. The
 * table pins textStyleMetrics for pairs of style and size category; the later tests go through
 * AppFonts with layout metrics for a given width, so they also cover the step from window width to
 * category and scale. The last test pins the font families.
 */
#include "ui/design/AppFontStyle.h"
#include "ui/design/AppFonts.h"

#include <gtest/gtest.h>

namespace {

struct TextStyleRow {
    const char *name;
    AppTextStyle style;
    TextSizeCategory category;
    int pixelSize;
    AppFontWeight weight;
};

// Sizes do not grow by one common step: from large to extraExtraLarge, body goes from 13 to 17.
// Weight belongs to the style, so headline stays bold at both of its sizes, and caption2 is the
// one medium style here.
const TextStyleRow textStyleRows[] = {
    {"bodyLarge", AppTextStyle::body, TextSizeCategory::large, 13, AppFontWeight::regular},
    {"bodyExtraLarge", AppTextStyle::body, TextSizeCategory::extraLarge, 15, AppFontWeight::regular},
    {"bodyExtraExtraLarge", AppTextStyle::body, TextSizeCategory::extraExtraLarge, 17, AppFontWeight::regular},
    {"headlineLarge", AppTextStyle::headline, TextSizeCategory::large, 13, AppFontWeight::bold},
    {"headlineExtraExtraLarge", AppTextStyle::headline, TextSizeCategory::extraExtraLarge, 17, AppFontWeight::bold},
    {"subheadlineLarge", AppTextStyle::subheadline, TextSizeCategory::large, 11, AppFontWeight::regular},
    {"calloutExtraLarge", AppTextStyle::callout, TextSizeCategory::extraLarge, 14, AppFontWeight::regular},
    {"captionLarge", AppTextStyle::caption, TextSizeCategory::large, 10, AppFontWeight::regular},
    {"caption2ExtraLarge", AppTextStyle::caption2, TextSizeCategory::extraLarge, 12, AppFontWeight::medium},
    {"footnoteExtraExtraLarge", AppTextStyle::footnote, TextSizeCategory::extraExtraLarge, 14,
     AppFontWeight::regular},
    {"title3Large", AppTextStyle::title3, TextSizeCategory::large, 15, AppFontWeight::regular},
    {"largeTitleExtraExtraLarge", AppTextStyle::largeTitle, TextSizeCategory::extraExtraLarge, 30,
     AppFontWeight::regular},
};

class TextStyleMetricsTest : public testing::TestWithParam<TextStyleRow> {};

TEST_P(TextStyleMetricsTest, MatchesTable)
{
    const TextStyleRow &row = GetParam();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(textStyleMetrics(row.style, row.category), (TextStyleMetrics{row.pixelSize, row.weight}));
}

INSTANTIATE_TEST_SUITE_P(Rows, TextStyleMetricsTest, testing::ValuesIn(textStyleRows),
                         [](const testing::TestParamInfo<TextStyleRow> &info) { return info.param.name; });

TEST(AppFontsTest, TextStylesFollowTheCategoryAndSizesTheTypeScale)
{
    const ResponsiveLayoutMetrics wide = ResponsiveLayoutMetrics::forWidth(1800);
    // The table gives caption 10 pixels at the large category, so 12 here shows that a width of
    // 1800 leads to a larger one.
    EXPECT_EQ(AppFonts::font(AppFontStyle::style(AppTextStyle::caption), wide).pixelSize(), 12);
    // A size given as a number is scaled by the width as well: 50 becomes 58.
    EXPECT_EQ(AppFonts::font(AppFontStyle::scaled(50, AppFontWeight::semibold), wide).pixelSize(), 58);
    EXPECT_EQ(AppFonts::font(AppFontStyle::scaled(13, AppFontWeight::semibold), wide).weight(), QFont::DemiBold);
    EXPECT_EQ(AppFonts::font(AppFontStyle::style(AppTextStyle::headline), wide).weight(), QFont::Bold);
}

TEST(AppFontsTest, MonospacedDesignUsesTheMonoFamily)
{
    EXPECT_EQ(AppFonts::family(AppFontDesign::monospaced), QStringLiteral("Noto Sans Mono CJK SC"));
    EXPECT_EQ(AppFonts::applicationFont().family(), QStringLiteral("Noto Sans CJK SC"));
}

} // namespace
