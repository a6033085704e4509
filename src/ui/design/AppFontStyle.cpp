/*
 * Builds font descriptions from text styles and holds the table of their pixel sizes and weights.
 * A description made here keeps the style itself, not a size, because the size depends on the
 * window's category and is looked up when AppFonts builds the QFont. The weight is settled at
 * once, since the table gives a style the same weight in each category.
 */
#include "ui/design/AppFontStyle.h"

#include <QtGlobal>

AppFontStyle AppFontStyle::style(AppTextStyle textStyle, std::optional<AppFontWeight> weight)
{
    // designSize is 0 because a set textStyle takes its place when the font is built. Without a
    // weight, headline becomes bold from its table row; with regular given, it is regular.
    return {.designSize = 0,
            .weight = weight.value_or(textStyleMetrics(textStyle, TextSizeCategory::large).weight),
            .textStyle = textStyle};
}

// The desktop sizes at the default category; each larger category adds two pixels, which keeps the styles
// in step with the type scale of the breakpoint that selects it (13 → 15 → 17 against × 1.15 and × 1.3).
TextStyleMetrics textStyleMetrics(AppTextStyle style, TextSizeCategory category)
{
    const int step = [category] {
        switch (category) {
        case TextSizeCategory::large:
            return 0;
        case TextSizeCategory::extraLarge:
            return 2;
        case TextSizeCategory::extraExtraLarge:
            return 4;
        }
        Q_UNREACHABLE();
    }();
    const TextStyleMetrics base = [style]() -> TextStyleMetrics {
        switch (style) {
        case AppTextStyle::largeTitle:
            return {26, AppFontWeight::regular};
        case AppTextStyle::title1:
            return {22, AppFontWeight::regular};
        case AppTextStyle::title2:
            return {17, AppFontWeight::regular};
        case AppTextStyle::title3:
            return {15, AppFontWeight::regular};
        case AppTextStyle::headline:
            return {13, AppFontWeight::bold};
        case AppTextStyle::body:
            return {13, AppFontWeight::regular};
        case AppTextStyle::callout:
            return {12, AppFontWeight::regular};
        case AppTextStyle::subheadline:
            return {11, AppFontWeight::regular};
        case AppTextStyle::footnote:
            return {10, AppFontWeight::regular};
        case AppTextStyle::caption:
            return {10, AppFontWeight::regular};
        case AppTextStyle::caption2:
            return {10, AppFontWeight::medium};
        }
        Q_UNREACHABLE();
    }();
    // Only the size takes the step: title2 in extraLarge is 17 + 2 = 19 pixels, still regular.
    return {.pixelSize = base.pixelSize + step, .weight = base.weight};
}
