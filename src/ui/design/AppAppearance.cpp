#include "ui/design/AppAppearance.h"

#include "platform/appearance/DesktopAppearance.h"
#include "ui/design/AppPalette.h"

#include <QApplication>
#include <QPalette>

AppAppearance::AppAppearance() = default;

AppAppearance &AppAppearance::shared()
{
    static AppAppearance instance;
    return instance;
}

void AppAppearance::setAppearance(Appearance appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    applyApplicationPalette();
    Q_EMIT changed();
}

void AppAppearance::setReducesMotion(bool reducesMotion)
{
    if (reducesMotion == m_reducesMotion)
        return;
    m_reducesMotion = reducesMotion;
    Q_EMIT changed();
}

void AppAppearance::follow(DesktopAppearance *desktop)
{
    if (m_desktop)
        disconnect(m_desktop, nullptr, this, nullptr);
    m_desktop = desktop;
    // Read before our own palette replaces the desktop's.
    m_desktopPaletteIsDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    connect(desktop, &DesktopAppearance::changed, this, &AppAppearance::adoptDesktop);
    applyApplicationPalette();
    adoptDesktop();
}

Appearance AppAppearance::resolve(const DesktopAppearance &desktop, bool paletteIsDark)
{
    const auto scheme = desktop.colorScheme();
    if (scheme == DesktopColorScheme::prefersDark)
        return Appearance::dark;
    if (scheme == DesktopColorScheme::prefersLight)
        return Appearance::light;
    return paletteIsDark ? Appearance::dark : Appearance::light;
}

void AppAppearance::adoptDesktop()
{
    if (!m_desktop)
        return;
    const Appearance appearance = resolve(*m_desktop, m_desktopPaletteIsDark);
    const bool reducesMotion = !m_desktop->animationsEnabled().value_or(true);
    if (appearance == m_appearance && reducesMotion == m_reducesMotion)
        return;
    const bool appearanceChanged = appearance != m_appearance;
    m_appearance = appearance;
    m_reducesMotion = reducesMotion;
    if (appearanceChanged)
        applyApplicationPalette();
    Q_EMIT changed();
}

void AppAppearance::applyApplicationPalette()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QApplication::setPalette(AppPalette::applicationPalette(m_appearance));
}
