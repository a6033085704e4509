#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// How an event store is set up. The defaults are the application's; tests point them elsewhere.
struct CalDAVStoreOptions {
    // Where the account and its authorisation are remembered; the standard user defaults when empty.
    std::shared_ptr<QSettings> settings {};
    // An account whose server lies in this domain is titled "iCloud".
    QString iCloudDomain = QStringLiteral("icloud.com");
    QString defaultServerURL = QStringLiteral("https://caldav.icloud.com/");
    int timeoutMilliseconds = 30000;
};
