/*
 * Keeps a cached colour scheme and animation switch in step with the desktop's settings portal.
 * The constructor subscribes to the change signal, then reads each value once with a blocking
 * call; after that settingChanged() overwrites the cache and the getters merely return it. A
 * signalled value of an unexpected type or number empties its cache entry instead of leaving the
 * old one.
 */
#include "platform/appearance/PortalDesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
// A portal that is up answers at once; a hung one must not hold up the first window.
constexpr int readTimeoutMilliseconds = 400;

// Read answers a variant inside a variant on older portals; take the value out of every layer.
QVariant unwrapped(QVariant value)
{
    // Loops because the nesting depth differs: a variant holding a variant holding the number 1
    // comes out as the number 1.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<bool> boolFrom(const QVariant &value)
{
    // Strict about the type, since toBool() would also make a bool of a number or a string.
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

} // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QDBusConnection bus, QObject *parent)
    : DesktopAppearance(parent), m_bus(std::move(bus))
{
    // The change signal carries its value as a variant, which the bus can only deliver once registered.
    qRegisterMetaType<QDBusVariant>();
    // An unconnected bus has no interface object, hence the order of the checks. Returning here
    // skips the subscription too, and both values stay absent.
    if (!m_bus.isConnected() || !m_bus.interface() || !m_bus.interface()->isServiceRegistered(portalService))
        return;
    // Subscribing before the reads means a change that falls between them still arrives as a
    // signal. The SLOT text is matched at run time, so it must follow the slot's signature.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    if (const auto scheme = read(appearanceNamespace, colorSchemeKey))
        m_colorScheme = colorSchemeFromPortalValue(*scheme);
    if (const auto animations = read(interfaceNamespace, animationsKey))
        m_animationsEnabled = boolFrom(*animations);
}

std::optional<DesktopColorScheme> PortalDesktopAppearance::colorSchemeFromPortalValue(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    bool isNumber = false;
    const uint number = plain.toUInt(&isNumber);
    // toUInt() gives 0 on failure, which would read as "no preference"; the flag keeps the two
    // apart.
    if (!isNumber)
        return std::nullopt;
    switch (number) {
    case 0:
        return DesktopColorScheme::noPreference;
    case 1:
        return DesktopColorScheme::prefersDark;
    case 2:
        return DesktopColorScheme::prefersLight;
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> PortalDesktopAppearance::read(const QString &settingNamespace, const QString &key) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << settingNamespace << key;
    // Blocks the calling thread: with two keys, a silent portal costs the constructor about 0.8
    // seconds.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, readTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrapped(reply.arguments().constFirst());
}

void PortalDesktopAppearance::settingChanged(const QString &settingNamespace, const QString &key,
                                             const QDBusVariant &value)
{
    if (settingNamespace == appearanceNamespace && key == colorSchemeKey)
        m_colorScheme = colorSchemeFromPortalValue(value.variant());
    else if (settingNamespace == interfaceNamespace && key == animationsKey)
        m_animationsEnabled = boolFrom(unwrapped(value.variant()));
    else
        return;
    // Sent even when the new value equals the cached one; signals for other settings have returned
    // above.
    Q_EMIT changed();
}
