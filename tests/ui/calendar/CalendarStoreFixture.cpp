/*
 * Sets up a working DeliveryStore for calendar page tests, with its files in a temporary folder
 * and its calendars on a local Radicale server. SetUp starts the server, makeStore builds the
 * store on it, and makeView then builds the page on that store, so the calls must come in this
 * order. Tests look at the outcome through the server's stored events and the list of recorded
 * application launches. TearDown takes things down the other way round.
 */
#include "CalendarStoreFixture.h"

#include "common/SummonsPdfWriter.h"
#include "hearing/LiveCalendarPermissionService.h"
#include "hearing/LiveCourtSummonsRecognizer.h"
#include "hearing/LiveHearingCalendarService.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "ui/calendar/HearingCalendarView.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

void CalendarStoreFixture::SetUp()
{
    // Skipping here keeps the test body from running, but TearDown still runs, so it has to cope
    // with a view and a store that were never made.
    if (!RadicaleServer::isInstalled())
        GTEST_SKIP() << "radicale is not installed (scripts/install-deps installs it)";
    ASSERT_TRUE(folder.isValid());
    // start() reports a problem as text; an empty string means the server is up.
    ASSERT_EQ(server.start(), QString());
    // An INI file in the temporary folder keeps the test away from the user's own settings and
    // starts empty for each test.
    calendarSettings = std::make_shared<QSettings>(folder.path() + QStringLiteral("/calendar.ini"), QSettings::IniFormat);
}

void CalendarStoreFixture::TearDown()
{
    // The view is built on the store, so it has to go first.
    view.reset();
    // An open prompt ends before the store goes, so no request is left waiting on it.
    if (prompt->isOpen())
        prompt->answer(std::nullopt);
    store.reset();
}

// Reads the address and the login from the server, so it is for use after SetUp has started it.
CalDAVAccount CalendarStoreFixture::account() const
{
    return CalDAVAccount{.serverURL = server.baseURL(), .userName = server.userName(), .password = server.password()};
}

// Call this before makeView: a second call replaces the store, and a view built on the earlier one
// would be left without it.
void CalendarStoreFixture::makeStore(QList<DeliveryTask> tasks)
{
    const QString data = folder.path() + QStringLiteral("/data");
    QDir().mkpath(data);
    // The permission service and the calendar service on separate event stores that share the account.
    const CalDAVStoreOptions options{.settings = calendarSettings, .iCloudDomain = QStringLiteral("127.0.0.1")};
    // Both event stores get the same credentials and options, but only the permission service's
    // has the prompt. The calendar service's store is given none, so a question for the account
    // can reach the test from one side only.
    DeliveryStoreServices services{
        .messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(
            QUrl::fromLocalFile(folder.path() + QStringLiteral("/chat.db"))),
        .caseDirectoryIndexer = DeliveryStore::defaultCaseDirectoryIndexer(),
        .auditStore = std::make_shared<JSONLAuditStore>(data + QStringLiteral("/audit-events-v1.jsonl")),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(data + QStringLiteral("/delivery-tasks-v1.json")),
        .messagesCursorStore = std::make_shared<JSONMessagesSyncCursorStore>(data + QStringLiteral("/messages-sync-cursor-v1.json")),
        .calendarPermissionService = std::make_shared<LiveCalendarPermissionService>(
            std::make_shared<CalDAVEventStore>(credentials, prompt, options)),
        .summonsRecognizer = std::make_shared<LiveCourtSummonsRecognizer>(30, 120000),
        .hearingCalendarService = std::make_shared<LiveHearingCalendarService>(
            std::make_shared<CalDAVEventStore>(credentials, nullptr, options), QStringLiteral("开庭"), calendarSettings,
            QList<double>{-604800, -86400}),
    };
    store = std::make_unique<DeliveryStore>(std::move(tasks), AppSafetySettings{}, std::move(services), true);
    // Asked for here so that a test begins with the connection check already requested.
    store->refreshCalendarConnectionState();
}

HearingCalendarView &CalendarStoreFixture::makeView()
{
    // Three functions stand in for the desktop: one names the calendar application, one runs a
    // program, one opens a URL. The name is fixed, so the result does not depend on what is
    // installed.
    const CalendarApplicationOpener opener(
        [] { return std::optional<QString>(QStringLiteral("org.gnome.Calendar.desktop")); },
        [this](const QString &program, const QStringList &arguments) {
            // Recorded as one line, program first: `a` with the arguments `b` and `c` gives `a b
            // c`. URLs go into the same list, so the order of attempts is kept.
            openedCalendarApplications.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
            return true;
        },
        [this](const QUrl &url) {
            openedCalendarApplications.append(url.toString());
            return true;
        });
    view = std::make_unique<HearingCalendarView>(*store, metrics, opener);
    view->resize(1200, 800);
    view->show();
    // Lets the pending show and layout events run before the test looks at the widgets.
    QCoreApplication::processEvents();
    return *view;
}

DeliveryDocument CalendarStoreFixture::writeSummons(const QString &caseNumber) const
{
    // The case number becomes a folder name, so it must not contain a slash. A second call with
    // the same number writes to the same path but returns a document with a new id.
    const QString path = folder.path() + QStringLiteral("/案件/") + caseNumber + QStringLiteral("/传票.pdf");
    QDir().mkpath(QFileInfo(path).path());
    // Apart from the case number the lines are the same for each summons, so two cases written
    // here have the same hearing time and place.
    SummonsPdfWriter::writeTextLayer(path, {
                                               QStringLiteral("北京市朝阳区人民法院"),
                                               QStringLiteral("传　票"),
                                               QStringLiteral("案号：") + caseNumber,
                                               QStringLiteral("案由：民间借贷纠纷"),
                                               QStringLiteral("被传唤人：张三"),
                                               QStringLiteral("传唤事由：开庭"),
                                               QStringLiteral("应到时间：2024年3月5日 14：30"),
                                               QStringLiteral("应到处所：第一法庭"),
                                           });
    return DeliveryDocument{.id = QUuid::createUuid(), .name = QStringLiteral("传票.pdf"), .localPath = path};
}

QList<QByteArray> CalendarStoreFixture::calendarEvents() const
{
    // Events of the calendars are put in one list, calendar after calendar: two calendars with one
    // and two events give three entries.
    QList<QByteArray> events;
    for (const QString &collection : server.collections())
        events.append(server.storedEvents(collection));
    return events;
}

bool CalendarStoreFixture::waitUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with no
    // time left, and the last wait is followed by one more look.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}
