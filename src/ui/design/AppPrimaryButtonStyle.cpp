/*
 * Maps a button's state to the complete look of the filled accent button, with no state of its
 * own.
 */
#include "ui/design/AppPrimaryButtonStyle.h"

AppButtonLook AppPrimaryButtonStyle::look(const AppButtonState &state)
{
    // With reduced motion, a press still dims the fill to 0.86, but the scale stays 1.0 and the
    // change is immediate. Disabling fades the button to 0.46 and its shadow to nothing.
    return {
        .font = AppFontStyle::scaled(13, AppFontWeight::semibold),
        .foreground = AppColorStyle::white(),
        .horizontalPadding = 14,
        .minimumHeight = 40,
        .cornerRadius = 8,
        .fill = AppColorStyle::of(AppPalette::accentStrong, state.pressed ? 0.86 : 1.0),
        .outline = AppColorStyle::white(0.11),
        .shadow = AppButtonShadow{.color = AppColorStyle::of(AppPalette::accentStrong, state.enabled ? 0.16 : 0.0),
                                  .radius = 5,
                                  .offsetY = 2},
        .scale = state.pressed && !state.reducesMotion ? 0.98 : 1.0,
        .opacity = state.enabled ? 1.0 : 0.46,
        .animationMilliseconds = state.reducesMotion ? 0 : 120,
    };
}
