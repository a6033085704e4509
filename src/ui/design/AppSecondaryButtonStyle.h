#pragma once

#include "ui/design/AppButtonLook.h"

// The outlined button: accent text on the surface, the soft accent fill while pressed.
struct AppSecondaryButtonStyle {
    static AppButtonLook look(const AppButtonState &state);
};
