/*
 * Maps a button's state to a complete look with no state of its own: a press changes fill, outline
 * and scale, being disabled changes only the opacity.
 */
#include "ui/design/AppSecondaryButtonStyle.h"

AppButtonLook AppSecondaryButtonStyle::look(const AppButtonState &state)
{
    // With reduced motion a press neither shrinks the button nor animates; the fill and outline
    // still change at once.
    return {
        .font = AppFontStyle::scaled(13, AppFontWeight::medium),
        .foreground = AppColorStyle::of(AppPalette::accent),
        .horizontalPadding = 12,
        .minimumHeight = 40,
        .cornerRadius = 8,
        .fill = AppColorStyle::of(state.pressed ? AppPalette::accentSoft : AppPalette::surface),
        .outline = AppColorStyle::of(state.pressed ? AppPalette::strongBorder : AppPalette::border),
        .shadow = std::nullopt,
        .scale = state.pressed && !state.reducesMotion ? 0.985 : 1.0,
        .opacity = state.enabled ? 1.0 : 0.46,
        .animationMilliseconds = state.reducesMotion ? 0 : 120,
    };
}
