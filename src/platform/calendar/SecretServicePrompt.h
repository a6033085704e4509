#pragma once

#include "platform/core/EventLoopWaiters.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>

// One prompt of the Secret Service: the keyring's own window (its unlock window, say), which the desktop
// shows and the user answers.
class SecretServicePrompt final : public QObject
{
    Q_OBJECT

public:
    SecretServicePrompt(QDBusConnection bus, QString service, QDBusObjectPath path);

    // Shows the prompt and waits for its answer: true once it was gone through; false when it was dismissed,
    // could not be shown, or the keyring left the bus meanwhile.
    QCoro::Task<bool> run();

private slots:
    void completed(bool dismissed, const QDBusVariant &result);

private:
    void end(bool accepted);

    QDBusConnection m_bus;
    QString m_service;
    QDBusObjectPath m_path;
    QDBusServiceWatcher m_watcher;
    std::optional<bool> m_accepted;
    EventLoopWaiters m_waiters;
};
