#pragma once

#include "platform/appearance/PortalDesktopAppearance.h"

// What a launch looks like, set once the QApplication exists: the desktop entry's name, the Chinese
// locale and Qt's own translations, the style, the font, light or dark after the desktop, the icon, and
// how an assistive-technology client reads the scroll areas and leaves the item views' cells.
// Follows the desktop's appearance for as long as it lives, so it lives as long as the launch.
class ApplicationLook final
{
public:
    ApplicationLook();
    ApplicationLook(const ApplicationLook &) = delete;
    ApplicationLook &operator=(const ApplicationLook &) = delete;

private:
    PortalDesktopAppearance m_desktopAppearance;
};
