/*
 * Prepares the folder that a Radicale process serves in a test and builds the command line that
 * starts it. startArguments() writes the users, rights and config files there, and the config
 * names the other two by path. addCalendar() and storedColor() bypass the server: they write and
 * read the property file in a collection's folder below userFolder(), so both depend on the same
 * path layout. Port, folder and user name come from the base class.
 */
#include "RadicaleServer.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

RadicaleServer::RadicaleServer(QString userName, QString password)
    : CalDAVTestServer(QStringLiteral("radicale"), std::move(userName), std::move(password))
{
}

bool RadicaleServer::isInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty();
}

QString RadicaleServer::userFolder() const
{
    return m_folder.filePath(QStringLiteral("storage/collection-root/") + userName());
}

void RadicaleServer::writeUsers()
{
    writeTestFile(m_folder.filePath(QStringLiteral("users")), (userName() + QLatin1Char(':') + m_password + QLatin1Char('\n')).toUtf8());
}

void RadicaleServer::setPassword(const QString &password)
{
    // writeUsers() takes the password from the field, so the field has to change first.
    m_password = password;
    writeUsers();
}

QStringList RadicaleServer::startArguments()
{
    writeUsers();
    QDir().mkpath(userFolder());
    // First match wins: the principal and its own calendars are writable, "readonly-…" ones are not.
    writeTestFile(m_folder.filePath(QStringLiteral("rights")), QByteArrayLiteral(
        "[root]\nuser: .+\ncollection:\npermissions: R\n"
        "[principal]\nuser: .+\ncollection: {user}\npermissions: RW\n"
        "[readonly]\nuser: .+\ncollection: {user}/readonly-[^/]*\npermissions: r\n"
        "[calendars]\nuser: .+\ncollection: {user}/[^/]+\npermissions: rw\n"));
    // The three paths go in with one arg() call, which replaces %2 to %4 in a single pass: a path
    // that itself holds "%3" stays as it is.
    writeTestFile(m_folder.filePath(QStringLiteral("config")), QStringLiteral(
        "[server]\nhosts = 127.0.0.1:%1\n"
        "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\nhtpasswd_encryption = plain\ndelay = 0\n"
        "[rights]\ntype = from_file\nfile = %3\n"
        "[storage]\nfilesystem_folder = %4\n"
        "[logging]\nlevel = critical\n")
        .arg(m_port)
        .arg(m_folder.filePath(QStringLiteral("users")), m_folder.filePath(QStringLiteral("rights")),
             m_folder.filePath(QStringLiteral("storage")))
        .toUtf8());
    return {QStringLiteral("--config"), m_folder.filePath(QStringLiteral("config"))};
}

void RadicaleServer::addCalendar(const QString &collection, const QString &displayName, std::optional<QColor> color)
{
    QJsonObject properties {{QStringLiteral("tag"), QStringLiteral("VCALENDAR")},
                            {QStringLiteral("D:displayname"), displayName}};
    // Qt's "#ff8000" is stored as "#FF8000FF", with full opacity as the last two digits. Without a
    // colour the key is left out, and storedColor() then returns nothing.
    if (color)
        properties.insert(QStringLiteral("ICAL:calendar-color"), color->name(QColor::HexRgb).toUpper() + QStringLiteral("FF"));
    writeTestFile(userFolder() + QLatin1Char('/') + collection + QStringLiteral("/.Radicale.props"),
                  QJsonDocument(properties).toJson(QJsonDocument::Compact));
}

std::optional<QString> RadicaleServer::storedColor(const QString &collection) const
{
    // A missing file reads as empty bytes, which parse to an empty object, so it gives the same
    // empty result as a calendar without a colour.
    const QJsonObject properties =
        QJsonDocument::fromJson(readTestFile(userFolder() + QLatin1Char('/') + collection + QStringLiteral("/.Radicale.props")))
            .object();
    const QString color = properties.value(QStringLiteral("ICAL:calendar-color")).toString();
    return color.isEmpty() ? std::nullopt : std::optional(color);
}
