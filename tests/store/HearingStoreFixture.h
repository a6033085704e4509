#pragma once

#include "StoreTestSupport.h"

#include "common/FakeAccountPrompt.h"
#include "common/RadicaleServer.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

class CalDAVEventStore;

// A real store on its own files, with the live summons recogniser and the live calendar services on a
// loopback Radicale server that stands in for iCloud. The account prompt answers in code.
class HearingStoreFixture : public testing::Test
{
protected:
    void SetUp() override;

    CalDAVAccount account() const;
    std::unique_ptr<DeliveryStore> makeStore(QList<DeliveryTask> tasks, bool loadPersistedTasks = true);
    // A text-layer PDF at `path` (folders made as needed) and the document that names it.
    static DeliveryDocument writeDocument(const QString &path, const QStringList &lines);
    // A court summons for this case number, hearing on 2024-03-05 at the given Shanghai time.
    static QStringList summonsLines(const QString &caseNumber, const QString &time = QStringLiteral("14：30"));
    // A summons whose hearing time is missing, so it needs review.
    static QStringList summonsLinesWithoutTime(const QString &caseNumber);
    static QStringList complaintLines(const QString &caseNumber);
    // The folder for a task's staged files.
    QString stagingFolder(const DeliveryTask &task) const;

    QList<AuditEvent> auditLog() const;
    QList<DeliveryTask> savedTasks() const;
    // Every event resource the server stores, over all calendars.
    QList<QByteArray> calendarEvents() const;

    StoreFolders folders;
    RadicaleServer server;
    std::shared_ptr<QSettings> calendarSettings;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<FakeAccountPrompt> prompt;
    // Adds or replaces services of the stores made afterwards.
    std::function<void(DeliveryStoreServices &)> adjustServices {};

private:
    std::shared_ptr<CalDAVEventStore> eventStore(std::shared_ptr<CalendarAccountPrompting> accountPrompt) const;
};

QString utf8(const char *text);
