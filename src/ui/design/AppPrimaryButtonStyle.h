#pragma once

#include "ui/design/AppButtonLook.h"

// The filled accent button: white text on accentStrong, a faint accent shadow while enabled.
struct AppPrimaryButtonStyle {
    static AppButtonLook look(const AppButtonState &state);
};
