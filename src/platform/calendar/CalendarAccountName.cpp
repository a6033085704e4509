/*
 * Compares a server's host with the iCloud domain, ignoring case, and derives the displayed name
 * from the result.
 */
#include "CalendarAccountName.h"

bool CalendarAccountName::isICloud(const std::optional<QUrl> &server, const QString &iCloudDomain)
{
    if (!server)
        return true;
    const QString host = server->host().toLower();
    const QString domain = iCloudDomain.toLower();
    // The added dot demands a real subdomain, so a host that merely ends in the same letters
    // fails.
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

QString CalendarAccountName::of(const std::optional<QUrl> &server, const QString &iCloudDomain)
{
    if (isICloud(server, iCloudDomain))
        return QStringLiteral("iCloud");
    const QString host = server->host().toLower();
    return host.isEmpty() ? QStringLiteral("日历账户") : host;
}
