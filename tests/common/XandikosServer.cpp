/*
 * Runs a xandikos server for the CalDAV tests with its data below the fixture's own folder, and
 * reads results back from that folder on disk.
 */
#include "XandikosServer.h"

#include <QSettings>
#include <QStandardPaths>

XandikosServer::XandikosServer(QString userName, QString password)
    : CalDAVTestServer(QStringLiteral("xandikos"), std::move(userName), std::move(password))
{
}

bool XandikosServer::isInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xandikos")).isEmpty();
}

QString XandikosServer::userFolder() const
{
    return m_folder.filePath(QStringLiteral("storage/user/calendars"));
}

QStringList XandikosServer::startArguments()
{
    // The storage folder given here and the path in userFolder() must change together: collections
    // are looked up below it in user/calendars.
    return {QStringLiteral("--directory"), m_folder.filePath(QStringLiteral("storage")), QStringLiteral("--autocreate"),
            QStringLiteral("--listen-address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
            QString::number(m_port)};
}

std::optional<QString> XandikosServer::storedColor(const QString &collection) const
{
    // A missing file or key reads as an empty string, which ends as nullopt below.
    const QSettings properties(userFolder() + QLatin1Char('/') + collection + QStringLiteral("/.xandikos"),
                               QSettings::IniFormat);
    const QString color = properties.value(QStringLiteral("DEFAULT/color")).toString();
    return color.isEmpty() ? std::nullopt : std::optional(color);
}
