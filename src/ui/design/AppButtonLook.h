#pragma once

#include "ui/design/AppColorStyle.h"
#include "ui/design/AppFontStyle.h"

#include <optional>

// The moment a button is drawn in.
struct AppButtonState {
    bool pressed = false;
    bool enabled = true;
    bool reducesMotion = false;

    bool operator==(const AppButtonState &) const = default;
};

struct AppButtonShadow {
    AppColorStyle color {};
    qreal radius = 0;
    qreal offsetY = 0;

    bool operator==(const AppButtonShadow &) const = default;
};

// How a button style draws in one state. Sizes are design sizes (the widget applies ×s and ×t).
struct AppButtonLook {
    AppFontStyle font {};
    AppColorStyle foreground {};
    int horizontalPadding = 12;
    int minimumHeight = 40;
    qreal cornerRadius = 8;
    AppColorStyle fill {};
    AppColorStyle outline {};
    std::optional<AppButtonShadow> shadow {};
    qreal scale = 1.0;
    qreal opacity = 1.0;
    // Ease-out over this long on a change of the pressed state; 0 for none.
    int animationMilliseconds = 0;

    bool operator==(const AppButtonLook &) const = default;
};
