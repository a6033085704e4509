#pragma once

#include "common/CalDAVTestServer.h"

#include <QString>

// A real xandikos CalDAV server. It has no accounts: any name and password pass, and it keeps no
// calendar colour.
class XandikosServer final : public CalDAVTestServer
{
public:
    XandikosServer(QString userName = QStringLiteral("alice"), QString password = QStringLiteral("secret"));

    static bool isInstalled();

    QString calendarURL(const QString &collection) const override
    {
        return baseURL() + QStringLiteral("user/calendars/") + collection + QLatin1Char('/');
    }
    QString userFolder() const override;

    std::optional<QString> storedColor(const QString &collection) const override;

private:
    QStringList startArguments() override;
};
