/*
 * Holds one process-wide appearance and motion setting, and installs the matching application
 * palette. Values arrive through the setters or from a followed desktop, whose changes are
 * resolved into the same two fields. The palette goes in before the change signal, so listeners
 * find it in place. The desktop's own palette must be sampled before the first replacement,
 * because it decides between light and dark when the desktop states no preference.
 */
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
    const bool isChange = appearance != m_appearance;
    m_appearance = appearance;
    // Installs the palette even when unchanged: Qt's widgets start with the desktop's until the first call.
    applyApplicationPalette();
    if (isChange)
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
    // The desktop followed before must no longer drive this object; the pointer is already null if
    // that desktop was destroyed.
    if (m_desktop)
        disconnect(m_desktop, nullptr, this, nullptr);
    m_desktop = desktop;
    if (!desktop)
        return;
    captureDesktopPalette();
    connect(desktop, &DesktopAppearance::changed, this, &AppAppearance::adoptDesktop);
    // Needed even if nothing differs: a light desktop matches the initial values, so the adoption
    // below returns before installing a palette.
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
    // Both fields are stored before the single signal, so a listener never sees one new value
    // beside one old.
    m_reducesMotion = reducesMotion;
    if (appearanceChanged)
        applyApplicationPalette();
    Q_EMIT changed();
}

void AppAppearance::captureDesktopPalette()
{
    // Without a QApplication the flag stays unset, so a later call can still take the sample.
    if (m_didCaptureDesktopPalette || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_didCaptureDesktopPalette = true;
    m_desktopPaletteIsDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void AppAppearance::applyApplicationPalette()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The desktop's own palette is read once, before ours first replaces it.
    captureDesktopPalette();
    QApplication::setPalette(AppPalette::applicationPalette(m_appearance));
}
