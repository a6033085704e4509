#pragma once

#include "ui/design/TextSizeCategory.h"

#include <QString>

#include <optional>

enum class AppFontWeight { regular, medium, semibold, bold };
enum class AppFontDesign { standard, rounded, monospaced };

// The platform's text styles; their sizes follow the window's text-size category, not the type scale.
enum class AppTextStyle { largeTitle, title1, title2, title3, headline, body, callout, subheadline, footnote,
                          caption, caption2 };

// A font as the screens describe it: either a design size that the type scale multiplies (N×t), or a
// text style; a weight (a text style's own weight unless given); a design; letter tracking in pixels.
struct AppFontStyle {
    int designSize = 13;
    AppFontWeight weight = AppFontWeight::regular;
    AppFontDesign design = AppFontDesign::standard;
    std::optional<AppTextStyle> textStyle {};
    double tracking = 0;

    bool operator==(const AppFontStyle &) const = default;

    // N×t at a weight: the usual case.
    static AppFontStyle scaled(int designSize, AppFontWeight weight = AppFontWeight::regular,
                              AppFontDesign design = AppFontDesign::standard)
    {
        return {.designSize = designSize, .weight = weight, .design = design};
    }
    // A text style, at its own weight unless `weight` is given.
    static AppFontStyle style(AppTextStyle textStyle, std::optional<AppFontWeight> weight = std::nullopt);
};

// One row of the text-size table: a style's pixel size and weight in a category.
struct TextStyleMetrics {
    int pixelSize = 13;
    AppFontWeight weight = AppFontWeight::regular;

    bool operator==(const TextStyleMetrics &) const = default;
};

TextStyleMetrics textStyleMetrics(AppTextStyle style, TextSizeCategory category);
