#pragma once

#include "platform/calendar/CalendarStoreError.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>

// The Secret Service's own view of the items with some attributes, locked ones included. The keyring library
// sees unlocked items only: to it a locked keyring holds nothing, so its removal passes over the item and
// reports no error.
class SecretServiceItems final
{
public:
    struct Found {
        QList<QDBusObjectPath> unlocked {};
        QList<QDBusObjectPath> locked {};

        bool operator==(const Found &) const = default;
    };

    // A call the service fails throws CalendarStoreError of `failureCase`, with the bus's message.
    SecretServiceItems(QMap<QString, QString> attributes, CalendarStoreError::Case failureCase,
                       QDBusConnection bus = QDBusConnection::sessionBus());

    // None where no Secret Service runs: another keyring, or no session bus.
    QCoro::Task<Found> find() const;
    // Asks the keyring to unlock them, through its own prompt where it has one; returns whether it did.
    QCoro::Task<bool> unlock(QList<QDBusObjectPath> items) const;

private:
    QMap<QString, QString> m_attributes;
    CalendarStoreError::Case m_failureCase;
    QDBusConnection m_bus;
};
