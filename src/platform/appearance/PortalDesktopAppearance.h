#pragma once

#include "platform/appearance/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

// Reads the freedesktop settings portal over the session bus and follows its SettingChanged signal:
// "org.freedesktop.appearance" "color-scheme" and "org.gnome.desktop.interface" "enable-animations".
// Without a running portal both values are absent; nothing waits for one to start.
class PortalDesktopAppearance final : public DesktopAppearance
{
    Q_OBJECT

public:
    // `bus` is the session bus but for tests, which run their own.
    explicit PortalDesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    std::optional<DesktopColorScheme> colorScheme() const override { return m_colorScheme; }
    std::optional<bool> animationsEnabled() const override { return m_animationsEnabled; }

    // The portal's colour-scheme number (0 no preference, 1 dark, 2 light); anything else says nothing.
    static std::optional<DesktopColorScheme> colorSchemeFromPortalValue(const QVariant &value);

private Q_SLOTS:
    void settingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value);

private:
    std::optional<QVariant> read(const QString &settingNamespace, const QString &key) const;

    QDBusConnection m_bus;

    std::optional<DesktopColorScheme> m_colorScheme;
    std::optional<bool> m_animationsEnabled;
};
