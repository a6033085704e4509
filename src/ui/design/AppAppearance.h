#pragma once

#include "ui/design/Appearance.h"

#include <QObject>
#include <QPointer>

class DesktopAppearance;

// The process's current appearance (light or dark) and reduce-motion setting. Widgets read it when they
// paint and follow `changed()`; on a change the application palette is rebuilt from the tokens, so every
// open window repaints in the new colours at once.
//
// The application follows the desktop (`follow`); tests and the screenshots program set both values.
class AppAppearance final : public QObject
{
    Q_OBJECT

public:
    static AppAppearance &shared();

    Appearance appearance() const { return m_appearance; }
    bool reducesMotion() const { return m_reducesMotion; }
    void setAppearance(Appearance appearance);
    void setReducesMotion(bool reducesMotion);

    // Takes the desktop's preference now and after every change it reports. The desktop's own palette
    // lightness decides when it states no colour scheme; animations count as on when it says nothing.
    void follow(DesktopAppearance *desktop);

    // The rule, apart for tests: `paletteIsDark` is the desktop palette's lightness before ours replaced it.
    static Appearance resolve(const DesktopAppearance &desktop, bool paletteIsDark);

Q_SIGNALS:
    void changed();

private:
    AppAppearance();
    void adoptDesktop();
    void applyApplicationPalette();
    void captureDesktopPalette();

    Appearance m_appearance = Appearance::light;
    bool m_reducesMotion = false;
    QPointer<DesktopAppearance> m_desktop;
    bool m_desktopPaletteIsDark = false;
    bool m_didCaptureDesktopPalette = false;
};
