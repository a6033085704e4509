#pragma once

#include "common/CalDAVTestServer.h"

#include <QColor>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A real Radicale CalDAV server on a free loopback port, with its own storage, users and rights,
// stopped (and never outliving the test process) when the object goes.
class RadicaleServer final : public CalDAVTestServer
{
public:
    RadicaleServer(QString userName = QStringLiteral("alice"), QString password = QStringLiteral("secret"));
    ~RadicaleServer() override;

    static bool isInstalled();
    QString start() override;

    QString baseURL() const override { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    QString userName() const override { return m_userName; }
    QString password() const override { return m_password; }
    QString calendarURL(const QString &collection) const override
    {
        return baseURL() + m_userName + QLatin1Char('/') + collection + QLatin1Char('/');
    }
    // The folder holding the user's calendars as the server stores them.
    QString userFolder() const;

    void setPassword(const QString &password);
    // A calendar made by someone else; a collection whose name starts with "readonly-" is read-only.
    void addCalendar(const QString &collection, const QString &displayName, std::optional<QColor> color);
    QList<QByteArray> storedEvents(const QString &collection) const override;
    QStringList collections() const override;
    std::optional<QString> storedColor(const QString &collection) const override;

private:
    void writeUsers();
    QString startOnFreePort(const QStringList &command);

    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_userName;
    QString m_password;
    int m_port = 0;
};
