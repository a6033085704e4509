#include "SecretServicePrompt.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace {

const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

} // namespace

SecretServicePrompt::SecretServicePrompt(QDBusConnection bus, QString service, QDBusObjectPath path)
    : m_bus(std::move(bus))
    , m_service(std::move(service))
    , m_path(std::move(path))
    , m_watcher(m_service, m_bus, QDBusServiceWatcher::WatchForUnregistration)
{
    // The answer carries a variant, which the bus can only deliver once registered.
    qRegisterMetaType<QDBusVariant>();
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { end(false); });
}

QCoro::Task<bool> SecretServicePrompt::run()
{
    // Listening starts before the prompt is shown: its answer may come before the reply to the call.
    const bool listening = m_bus.connect(m_service, m_path.path(), promptInterface, QStringLiteral("Completed"), this,
                                         SLOT(completed(bool, QDBusVariant)));
    if (!listening)
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path.path(), promptInterface, QStringLiteral("Prompt"));
    // No window of ours to stand over: the keyring's window stands on its own.
    call << QString();
    const QDBusPendingCall showing = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await showing;
    if (reply.type() != QDBusMessage::ReplyMessage)
        end(false);
    // Woken from the event loop, never from inside the bus's delivery of the answer.
    while (!m_accepted)
        co_await m_waiters.wait();
    // The signal's hook needs no disconnect: the bus drops it when this object goes.
    co_return *m_accepted;
}

void SecretServicePrompt::completed(bool dismissed, const QDBusVariant &)
{
    end(!dismissed);
}

void SecretServicePrompt::end(bool accepted)
{
    if (m_accepted)
        return;
    m_accepted = accepted;
    m_waiters.wakeAll();
}
