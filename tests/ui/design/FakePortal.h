#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QSemaphore>
#include <QThread>

// A settings portal on a private bus, answering Read and announcing changes as the desktop's does.
class FakePortal final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortal(QObject *parent) : QDBusAbstractAdaptor(parent) {}

    uint colorScheme = 1;
    bool animations = false;

public Q_SLOTS:
    QDBusVariant Read(const QString &settingNamespace, const QString &key)
    {
        // Older portals wrap the value in a second variant; the reader must unwrap both.
        if (settingNamespace == QStringLiteral("org.freedesktop.appearance") && key == QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
    }

Q_SIGNALS:
    void SettingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value);
};

// Serves a FakePortal from its own thread, so the application side may block on its calls.
class FakePortalThread final : public QThread
{
    Q_OBJECT

public:
    explicit FakePortalThread(QString busAddress) : m_busAddress(std::move(busAddress)) {}
    ~FakePortalThread() override
    {
        quit();
        wait();
    }

    // Emits SettingChanged from the portal's thread.
    void announce(const QString &settingNamespace, const QString &key, const QVariant &value)
    {
        QMetaObject::invokeMethod(m_portal, [portal = m_portal, settingNamespace, key, value] {
            Q_EMIT portal->SettingChanged(settingNamespace, key, QDBusVariant(value));
        });
    }
    bool waitUntilServing() { return m_ready.tryAcquire(1, 5000) && m_serving; }

protected:
    void run() override
    {
        QObject root;
        m_portal = new FakePortal(&root);
        {
            QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("portal"));
            m_serving = bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &root)
                && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        }
        m_ready.release();
        exec();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

private:
    QString m_busAddress;
    FakePortal *m_portal = nullptr;
    QSemaphore m_ready;
    bool m_serving = false;
};
