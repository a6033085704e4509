/*
 * Turns the design's font descriptions into QFonts. The overload that takes a spec first settles
 * the pixel size, from the text-style table or from the type scale, then passes it to the overload
 * that sets family, size, weight and style hint, and adds tracking last.
 */
#include "ui/design/AppFonts.h"

QString AppFonts::family(AppFontDesign design)
{
    switch (design) {
    case AppFontDesign::standard:
    case AppFontDesign::rounded:
        return QStringLiteral("Noto Sans CJK SC");
    case AppFontDesign::monospaced:
        return QStringLiteral("Noto Sans Mono CJK SC");
    }
    Q_UNREACHABLE();
}

QFont AppFonts::applicationFont()
{
    return font(textStyleMetrics(AppTextStyle::body, TextSizeCategory::large).pixelSize, AppFontWeight::regular);
}

QFont::Weight AppFonts::qtWeight(AppFontWeight weight)
{
    switch (weight) {
    case AppFontWeight::regular:
        return QFont::Normal;
    case AppFontWeight::medium:
        return QFont::Medium;
    case AppFontWeight::semibold:
        return QFont::DemiBold;
    case AppFontWeight::bold:
        return QFont::Bold;
    }
    Q_UNREACHABLE();
}

QFont AppFonts::font(int pixelSize, AppFontWeight weight, AppFontDesign design)
{
    QFont result(family(design));
    // QFont rejects a pixel size of zero or less, so a tiny scaled size is raised to 1.
    result.setPixelSize(qMax(1, pixelSize));
    result.setWeight(qtWeight(weight));
    result.setStyleHint(design == AppFontDesign::monospaced ? QFont::TypeWriter : QFont::SansSerif);
    return result;
}

QFont AppFonts::font(const AppFontStyle &spec, const ResponsiveLayoutMetrics &metrics)
{
    const int pixelSize = spec.textStyle ? textStyleMetrics(*spec.textStyle, metrics.textSizeCategory).pixelSize
                                         : metrics.t(spec.designSize);
    // The weight comes from the spec, not from the table row, so a weight given to
    // AppFontStyle::style() survives. Tracking is in absolute pixels and does not grow with the
    // size.
    QFont result = font(pixelSize, spec.weight, spec.design);
    if (spec.tracking != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, spec.tracking);
    return result;
}
