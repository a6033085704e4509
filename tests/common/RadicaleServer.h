#pragma once

#include "common/CalDAVTestServer.h"

#include <QColor>
#include <QString>

#include <optional>

// A real Radicale CalDAV server with its own users and rights.
class RadicaleServer final : public CalDAVTestServer
{
public:
    RadicaleServer(QString userName = QStringLiteral("alice"), QString password = QStringLiteral("secret"));

    static bool isInstalled();

    QString calendarURL(const QString &collection) const override
    {
        return baseURL() + userName() + QLatin1Char('/') + collection + QLatin1Char('/');
    }
    QString userFolder() const override;

    void setPassword(const QString &password);
    // A calendar made by someone else; a collection whose name starts with "readonly-" is read-only.
    void addCalendar(const QString &collection, const QString &displayName, std::optional<QColor> color);
    std::optional<QString> storedColor(const QString &collection) const override;

private:
    QStringList startArguments() override;
    void writeUsers();
};
