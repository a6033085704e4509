#pragma once

#include "platform/calendar/CalDAVStoreOptions.h"
#include "store/DeliveryStoreServices.h"

#include <QSettings>
#include <QString>

#include <memory>

class CalendarAccountPrompting;
class CalendarCredentialStoring;
class CourtDeliverySite;

// What a store wired like the live one is pointed at instead of the user's own: the court site for
// downloads, a staging folder, and a calendar server whose account lives in `calendarSettings` and
// `credentials`. `calendarDomain` is the host treated as iCloud's, so the loopback account is titled "iCloud".
struct LiveTestParts {
    const CourtDeliverySite *site = nullptr;
    QString stagingFolder {};
    std::shared_ptr<CalendarCredentialStoring> credentials {};
    std::shared_ptr<CalendarAccountPrompting> accountPrompt {};
    std::shared_ptr<QSettings> calendarSettings {};
    QString calendarDomain = QStringLiteral("127.0.0.1");
    int calendarTimeoutMilliseconds = CalDAVStoreOptions {}.timeoutMilliseconds;

    // Every service as the live factory wires it, added to `files` (the Messages reader, the data files,
    // the defaults and the local-data maintenance of the test's folders).
    DeliveryStoreServices services(DeliveryStoreServices files) const;
};
