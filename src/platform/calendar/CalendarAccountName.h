#pragma once

#include "platform/calendar/CalDAVStoreOptions.h"

#include <QString>
#include <QUrl>

#include <optional>

// The name a user reads for the calendar account: "iCloud" for a server in iCloud's domain, and before
// any account is connected (iCloud's server is the default one); otherwise the server's host, since
// a text that says iCloud or Apple would not be true for it.
class CalendarAccountName
{
public:
    static bool isICloud(const std::optional<QUrl> &server, const QString &iCloudDomain = CalDAVStoreOptions().iCloudDomain);
    static QString of(const std::optional<QUrl> &server, const QString &iCloudDomain = CalDAVStoreOptions().iCloudDomain);
};
