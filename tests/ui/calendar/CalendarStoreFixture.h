#pragma once

#include "PendingAccountPrompt.h"

#include "common/RadicaleServer.h"
#include "common/TestSupport.h"
#include "platform/calendar/InMemoryCredentialStore.h"
#include "store/DeliveryStore.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class HearingCalendarView;

// A real store on its own files with the live summons recogniser and the live calendar services on a
// loopback Radicale server; the account dialog waits for the test's answer. The calendar page is
// built on it with a calendar-application opener that only records.
class CalendarStoreFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CalDAVAccount account() const;
    void makeStore(QList<DeliveryTask> tasks);
    HearingCalendarView &makeView();
    // A text-layer summons PDF for the case in the fixture's folder, hearing on 5 March 2024 at 14:30.
    DeliveryDocument writeSummons(const QString &caseNumber) const;
    // Every event resource and calendar the server holds.
    QList<QByteArray> calendarEvents() const;
    // Runs the event loop until `done` holds or the time is up; whether it held.
    static bool waitUntil(const std::function<bool()> &done, int milliseconds = fileWorkMilliseconds);

    QTemporaryDir folder;
    RadicaleServer server;
    std::shared_ptr<QSettings> calendarSettings;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<PendingAccountPrompt> prompt = std::make_shared<PendingAccountPrompt>();
    LayoutMetricsSource metrics;
    std::unique_ptr<DeliveryStore> store;
    std::unique_ptr<HearingCalendarView> view;
    QStringList openedCalendarApplications;
};
