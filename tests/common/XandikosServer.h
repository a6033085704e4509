#pragma once

#include "common/CalDAVTestServer.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real xandikos CalDAV server on a free loopback port, with its own storage, stopped (and never
// outliving the test process) when the object goes. It has no accounts: any name and password pass,
// and it keeps no calendar colour.
class XandikosServer final : public CalDAVTestServer
{
public:
    XandikosServer(QString userName = QStringLiteral("alice"), QString password = QStringLiteral("secret"));
    ~XandikosServer() override;

    static bool isInstalled();
    QString start() override;

    QString baseURL() const override { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    QString userName() const override { return m_userName; }
    QString password() const override { return m_password; }
    QString calendarURL(const QString &collection) const override
    {
        return baseURL() + QStringLiteral("user/calendars/") + collection + QLatin1Char('/');
    }
    // The folder holding the user's calendars as the server stores them.
    QString userFolder() const;

    QList<QByteArray> storedEvents(const QString &collection) const override;
    QStringList collections() const override;
    std::optional<QString> storedColor(const QString &collection) const override;

private:
    QString startOnFreePort(const QString &program);

    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_userName;
    QString m_password;
    int m_port = 0;
};
