/*
 * Talks to the Secret Service over the bus with asynchronous calls that suspend the coroutine
 * instead of blocking the thread. A search sorts the matching items into unlocked and locked; the
 * locked paths are what a caller can hand on to be unlocked, which may end in a prompt the user
 * answers. Both calls take only a reply with exactly two arguments and otherwise throw with the
 * failure case given at construction.
 */
#include "SecretServiceItems.h"

#include "platform/calendar/SecretServicePrompt.h"
#include "platform/core/LaterDeleter.h"

#include <QCoroDBusPendingCall>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>

#include <memory>

namespace {

const QString secretService = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
// The path the service answers with when an operation needs no prompt.
const QString noPrompt = QStringLiteral("/");

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(secretService, servicePath, serviceInterface, method);
}

QList<QDBusObjectPath> paths(const QVariant &argument)
{
    return qdbus_cast<QList<QDBusObjectPath>>(argument);
}

} // namespace

SecretServiceItems::SecretServiceItems(QMap<QString, QString> attributes, CalendarStoreError::Case failureCase,
                                       QDBusConnection bus)
    : m_attributes(std::move(attributes))
    , m_failureCase(failureCase)
    , m_bus(std::move(bus))
{
    // The bus can only marshal the attribute map once its type is registered, so this comes before
    // any search is sent.
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

QCoro::Task<SecretServiceItems::Found> SecretServiceItems::find() const
{
    if (!m_bus.isConnected())
        co_return Found {};
    QDBusMessage search = serviceCall(QStringLiteral("SearchItems"));
    search << QVariant::fromValue(m_attributes);
    const QDBusPendingCall pending = m_bus.asyncCall(search);
    const QDBusMessage reply = co_await pending;
    // No service under that name counts as nothing found; any other error reply throws below.
    if (reply.type() == QDBusMessage::ErrorMessage && QDBusError(reply).type() == QDBusError::ServiceUnknown)
        co_return Found {};
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        throw CalendarStoreError(m_failureCase, reply.errorMessage());
    co_return Found {.unlocked = paths(reply.arguments().at(0)), .locked = paths(reply.arguments().at(1))};
}

QCoro::Task<bool> SecretServiceItems::unlock(QList<QDBusObjectPath> items) const
{
    QDBusMessage unlocking = serviceCall(QStringLiteral("Unlock"));
    unlocking << QVariant::fromValue(items);
    const QDBusPendingCall pending = m_bus.asyncCall(unlocking);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        throw CalendarStoreError(m_failureCase, reply.errorMessage());
    const QDBusObjectPath promptPath = qdbus_cast<QDBusObjectPath>(reply.arguments().at(1));
    // Without a prompt the reply is final, and a partial unlock counts as failure: three items
    // asked for and two returned gives false. With a prompt, its answer alone decides and the
    // returned list is not looked at.
    if (promptPath.path() == noPrompt || promptPath.path().isEmpty())
        co_return paths(reply.arguments().at(0)).size() == items.size();
    // Freed later: the prompt resumes this coroutine from its own event.
    const std::unique_ptr<SecretServicePrompt, LaterDeleter> prompt(
        new SecretServicePrompt(m_bus, reply.service(), promptPath));
    co_return co_await prompt->run();
}
