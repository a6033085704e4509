/*
 * Holds the colour table and resolves tokens to QColors. A lookup first reduces an alias to its
 * base token, then takes the light or dark half of that token's row and applies the opacity. The
 * appearance is either passed in or read from the shared AppAppearance. The palette for Qt's own
 * widgets is built from the same tokens, so a change to a row reaches both those widgets and the
 * code that asks for colours directly.
 */
#include "ui/design/AppPalette.h"

#include "ui/design/AppAppearance.h"

#include <QPalette>

namespace {

// One row of the table: red, green and blue from 0 to 1, as QColor::fromRgbF() takes them, for
// each appearance.
struct TokenValues {
    double lightRed, lightGreen, lightBlue;
    double darkRed, darkGreen, darkBlue;
};

// Accepts base tokens only. An alias would run into Q_UNREACHABLE(), which is undefined behaviour,
// so callers go through baseToken() first.
TokenValues valuesOf(AppPalette::Token base)
{
    switch (base) {
    case AppPalette::sidebar:
        return {0.956, 0.969, 0.980, 0.059, 0.090, 0.129};
    case AppPalette::sidebarPanel:
        return {0.914, 0.937, 0.959, 0.086, 0.129, 0.184};
    case AppPalette::sidebarSelection:
        return {0.865, 0.902, 0.936, 0.125, 0.196, 0.286};
    case AppPalette::canvas:
        return {0.965, 0.973, 0.981, 0.043, 0.067, 0.098};
    case AppPalette::surface:
        return {0.997, 0.998, 1.000, 0.070, 0.106, 0.149};
    case AppPalette::inputFill:
        return {0.941, 0.955, 0.969, 0.055, 0.086, 0.125};
    case AppPalette::border:
        return {0.829, 0.855, 0.882, 0.161, 0.224, 0.294};
    case AppPalette::strongBorder:
        return {0.702, 0.753, 0.804, 0.251, 0.341, 0.435};
    case AppPalette::textPrimary:
        return {0.059, 0.090, 0.133, 0.941, 0.961, 0.980};
    case AppPalette::textSecondary:
        return {0.302, 0.365, 0.431, 0.682, 0.741, 0.796};
    case AppPalette::textTertiary:
        return {0.478, 0.533, 0.592, 0.510, 0.584, 0.659};
    case AppPalette::accent:
        return {0.118, 0.227, 0.373, 0.455, 0.663, 0.851};
    // Equal to accent in the light appearance; only the dark values differ, accentStrong being the
    // darker.
    case AppPalette::accentStrong:
        return {0.118, 0.227, 0.373, 0.157, 0.329, 0.506};
    case AppPalette::accentSoft:
        return {0.886, 0.922, 0.957, 0.102, 0.180, 0.259};
    case AppPalette::info:
        return {0.145, 0.388, 0.718, 0.443, 0.659, 0.910};
    case AppPalette::success:
        return {0.184, 0.427, 0.322, 0.384, 0.706, 0.561};
    case AppPalette::danger:
        return {0.620, 0.235, 0.216, 0.878, 0.478, 0.443};
    case AppPalette::warning:
        return {0.565, 0.365, 0.071, 0.835, 0.643, 0.341};
    // Aliases are listed rather than caught by a default, so a compiler that checks enum switches
    // can point out a new token that has no row.
    case AppPalette::brand:
    case AppPalette::actionable:
    case AppPalette::brandSoft:
    case AppPalette::informational:
    case AppPalette::positive:
    case AppPalette::negative:
    case AppPalette::caution:
        break;
    }
    Q_UNREACHABLE();
}

} // namespace

// One step is enough, as each alias maps straight to a base token and never to another alias.
// isAlias() relies on a base token coming back unchanged. A new token needs a case here, in name()
// and, if it is a base token, in valuesOf().
AppPalette::Token AppPalette::baseToken(Token token)
{
    switch (token) {
    case brand:
    case actionable:
        return accent;
    case brandSoft:
        return accentSoft;
    case informational:
        return info;
    case positive:
        return success;
    case negative:
        return danger;
    case caution:
        return warning;
    case sidebar:
    case sidebarPanel:
    case sidebarSelection:
    case canvas:
    case surface:
    case inputFill:
    case border:
    case strongBorder:
    case textPrimary:
    case textSecondary:
    case textTertiary:
    case accent:
    case accentStrong:
    case accentSoft:
    case info:
    case success:
    case danger:
    case warning:
        return token;
    }
    Q_UNREACHABLE();
}

QColor AppPalette::color(Token token, qreal opacity)
{
    // The result is a plain colour that does not follow later changes of appearance; a caller that
    // stores it has to ask again.
    return color(token, AppAppearance::shared().appearance(), opacity);
}

QColor AppPalette::color(Token token, Appearance appearance, qreal opacity)
{
    const TokenValues values = valuesOf(baseToken(token));
    QColor result = appearance == Appearance::dark
        ? QColor::fromRgbF(values.darkRed, values.darkGreen, values.darkBlue)
        : QColor::fromRgbF(values.lightRed, values.lightGreen, values.lightBlue);
    // The table colours are opaque, so the opacity becomes the alpha as it is: border at 0.74 has
    // alpha 0.74.
    result.setAlphaF(opacity);
    return result;
}

QList<AppPalette::Token> AppPalette::allTokens()
{
    QList<Token> tokens;
    // Relies on the enumerators being numbered without gaps, with sidebar first and caution last.
    // They run from 0 to 24, so the list has 25 entries; a token added after caution would be left
    // out unless this bound moves too.
    for (int token = sidebar; token <= caution; ++token)
        tokens.append(static_cast<Token>(token));
    return tokens;
}

// An alias gives its own name, not that of its base: brand gives "brand", not "accent". The
// strings are literals, so the caller must not free them.
const char *AppPalette::name(Token token)
{
    switch (token) {
    case sidebar: return "sidebar";
    case sidebarPanel: return "sidebarPanel";
    case sidebarSelection: return "sidebarSelection";
    case canvas: return "canvas";
    case surface: return "surface";
    case inputFill: return "inputFill";
    case border: return "border";
    case strongBorder: return "strongBorder";
    case textPrimary: return "textPrimary";
    case textSecondary: return "textSecondary";
    case textTertiary: return "textTertiary";
    case accent: return "accent";
    case accentStrong: return "accentStrong";
    case accentSoft: return "accentSoft";
    case info: return "info";
    case success: return "success";
    case danger: return "danger";
    case warning: return "warning";
    case brand: return "brand";
    case actionable: return "actionable";
    case brandSoft: return "brandSoft";
    case informational: return "informational";
    case positive: return "positive";
    case negative: return "negative";
    case caution: return "caution";
    }
    Q_UNREACHABLE();
}

QPalette AppPalette::applicationPalette(Appearance appearance)
{
    // Passes on the appearance that was asked for, so the palette can be built for one that is not
    // current.
    const auto token = [appearance](Token t, qreal opacity = 1.0) { return color(t, appearance, opacity); };
    QPalette palette;
    // Active and inactive windows get the same colours, so widgets do not change when their window
    // loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, token(canvas));
        palette.setColor(group, QPalette::WindowText, token(textPrimary));
        palette.setColor(group, QPalette::Base, token(surface));
        palette.setColor(group, QPalette::AlternateBase, token(inputFill));
        palette.setColor(group, QPalette::Text, token(textPrimary));
        palette.setColor(group, QPalette::PlaceholderText, token(textTertiary));
        palette.setColor(group, QPalette::Button, token(surface));
        palette.setColor(group, QPalette::ButtonText, token(accent));
        palette.setColor(group, QPalette::Highlight, token(accent));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, token(surface));
        palette.setColor(group, QPalette::ToolTipText, token(textPrimary));
        // brand resolves to accent, so links have the same colour as button text and the
        // selection.
        palette.setColor(group, QPalette::Link, token(brand));
        palette.setColor(group, QPalette::Light, token(surface));
        palette.setColor(group, QPalette::Midlight, token(inputFill));
        palette.setColor(group, QPalette::Mid, token(border));
        palette.setColor(group, QPalette::Dark, token(strongBorder));
        // Black at alpha 60 of 255, about 24%, in both appearances.
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 60));
    }
    // Disabled widgets keep the window and button colours, but their text drops to textTertiary
    // and their selection to border. Roles not set for this group, such as Link and
    // HighlightedText, keep what a default-constructed QPalette holds.
    palette.setColor(QPalette::Disabled, QPalette::Window, token(canvas));
    palette.setColor(QPalette::Disabled, QPalette::Base, token(inputFill));
    palette.setColor(QPalette::Disabled, QPalette::Button, token(surface));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, token(textTertiary));
    palette.setColor(QPalette::Disabled, QPalette::Text, token(textTertiary));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, token(textTertiary));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, token(border));
    return palette;
}
