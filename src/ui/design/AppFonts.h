#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/ResponsiveLayoutMetrics.h"

#include <QFont>

// The application's fonts: "Noto Sans CJK SC" for text, "Noto Sans Mono CJK SC" for the monospaced
// design. A design size of N points is N logical pixels. The font has no rounded design; rounded text uses
// the standard one.
class AppFonts
{
public:
    static QString family(AppFontDesign design);
    // The application font, set once at start-up (body size, regular).
    static QFont applicationFont();
    static QFont font(int pixelSize, AppFontWeight weight, AppFontDesign design = AppFontDesign::standard);
    // A spec resolved against a window's metrics: N×t, or the text style's size in its category.
    static QFont font(const AppFontStyle &spec, const ResponsiveLayoutMetrics &metrics);
    static QFont::Weight qtWeight(AppFontWeight weight);
};
