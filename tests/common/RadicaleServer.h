#pragma once

#include <QColor>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A real Radicale CalDAV server on a free loopback port, with its own storage, users and rights,
// stopped (and never outliving the test process) when the object goes.
class RadicaleServer
{
public:
    RadicaleServer(QString userName = QStringLiteral("alice"), QString password = QStringLiteral("secret"));
    ~RadicaleServer();

    static bool isInstalled();
    // Empty when the server answers; else why it could not be started.
    QString start();

    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    QString calendarURL(const QString &collection) const { return baseURL() + m_userName + QLatin1Char('/') + collection + QLatin1Char('/'); }
    // The folder holding the user's calendars as the server stores them.
    QString userFolder() const;

    void setPassword(const QString &password);
    // A calendar made by someone else; a collection whose name starts with "readonly-" is read-only.
    void addCalendar(const QString &collection, const QString &displayName, std::optional<QColor> color);
    // Every stored event resource of a collection, as the server keeps it.
    QList<QByteArray> storedEvents(const QString &collection) const;
    // The collections of the user's home, by name.
    QStringList collections() const;

private:
    void writeUsers();
    QString startOnFreePort(const QStringList &command);

    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_userName;
    QString m_password;
    int m_port = 0;
};
