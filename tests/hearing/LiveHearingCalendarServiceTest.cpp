/*
 * Writes hearing events through the calendar service to a Radicale server on this machine, then
 * checks the returned result, the remembered settings and the server's own files. Access is
 * granted by a permission service with its own event store; the writing service has another, and
 * the two meet in the shared credentials, prompt and settings. A write therefore needs a grant
 * first, and tests seed calendars or remembered values before it. The second fixture repeats the
 * create-and-rewrite path on each kind of server.
 */
#include "common/AwaitTask.h"
#include "common/CalDAVServerTest.h"
#include "common/CalDAVTestServer.h"
#include "common/FakeAccountPrompt.h"
#include "common/RadicaleServer.h"

#include "common/TestSupport.h"
#include "hearing/CalendarConnectionReading.h"
#include "hearing/HearingCalendarServiceError.h"
#include "hearing/LiveCalendarPermissionService.h"
#include "hearing/LiveHearingCalendarService.h"
#include "model/HearingCalendarFormatting.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Case = HearingCalendarServiceError::Case;

// A complete, valid hearing; tests change one field of a copy to reach one branch. The id is
// fixed, so two calls describe the same hearing and duplicates can be tested.
CourtSummonsInformation summons()
{
    CourtSummonsInformation information;
    information.id = QUuid::fromString(QStringLiteral("6f1c2a7e-0b7d-4a52-9a51-5d2f0e1b9c11"));
    information.documentName = QStringLiteral("传票.pdf");
    information.caseNumber = QStringLiteral("（2024）京0105民初12345号");
    information.cause = QStringLiteral("民间借贷纠纷");
    // 14:30 in the calendar's zone is 06:30 UTC on this date, which is why a later test looks for
    // DTSTART:20240305T063000Z in the stored event.
    information.startAt = QDateTime(QDate(2024, 3, 5), QTime(14, 30), HearingCalendarFormatting::calendar().timeZone);
    information.courtName = QStringLiteral("北京市朝阳区人民法院");
    information.venue = QStringLiteral("第一法庭");
    return information;
}

// A fixed moment instead of the clock, so no result depends on the day the tests run.
const QDateTime receivedAt = QDateTime(QDate(2024, 2, 20), QTime(9, 15), QTimeZone::utc());

class LiveHearingCalendarServiceTest : public testing::Test
{
protected:
    // The order matters: the server must be running before its address goes into the prompt, and
    // the settings must exist before makeStore() hands them to a store. No access is granted here,
    // so each test decides when that happens.
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so a machine without the server
        // reports skipped tests instead of failures.
        if (!RadicaleServer::isInstalled())
            GTEST_SKIP() << "radicale is not installed (scripts/install-deps installs it)";
        // An empty string counts as a successful start; any other text is printed with the
        // failure.
        ASSERT_EQ(server.start(), QString());
        settings = std::make_shared<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        // The prompt answers with the right account until a test replaces the answer with
        // setAnswer().
        prompt = std::make_shared<FakeAccountPrompt>(
            CalDAVAccount {.serverURL = server.baseURL(), .userName = server.userName(), .password = server.password()});
        permission = std::make_unique<LiveCalendarPermissionService>(makeStore());
        service = std::make_unique<LiveHearingCalendarService>(makeStore(), QStringLiteral("开庭"), settings);
    }

    // The loopback server stands in for iCloud's, so its account is titled "iCloud".
    std::shared_ptr<CalDAVEventStore> makeStore(const QString &iCloudDomain = QStringLiteral("127.0.0.1"))
    {
        // The settings pointer is copied as it stands now, so a call before SetUp() has filled it
        // would give the store none.
        return std::make_shared<CalDAVEventStore>(
            credentials, prompt, CalDAVStoreOptions {.settings = settings, .iCloudDomain = iCloudDomain});
    }

    void grantAccess() { ASSERT_TRUE(awaitTask(permission->requestAccess())); }

    // Runs one write to its end. Reception time and link are the same on every call, so two calls
    // differ only in the information passed in.
    HearingCalendarWriteResult add(const CourtSummonsInformation &information = summons())
    {
        return awaitTask(service->addHearingEvent(information, receivedAt, QStringLiteral("https://sfpt.example.cn/d/1")));
    }

    // Returns the case of the service's error. A write that succeeds records a test failure and
    // still has to return something; no caller expects saveFailed, so the caller's comparison
    // fails too. Exceptions of other types pass through to the test.
    Case failureOf(const CourtSummonsInformation &information = summons())
    {
        try {
            add(information);
        } catch (const HearingCalendarServiceError &error) {
            return error.errorCase();
        }
        ADD_FAILURE() << "the write did not fail";
        return Case::saveFailed;
    }

    // Takes the last path segment but one: for an identifier ending in "/alice/court/x.ics", field
    // -1 is "x.ics" and field -2 is "court".
    QString collectionOf(const QString &identifier) const
    {
        return identifier.section(QLatin1Char('/'), -2, -2);
    }

    // Members are destroyed in reverse order, so the services and settings go before the folder
    // that holds settings.ini and before the server they talk to.
    RadicaleServer server;
    QTemporaryDir folder;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<FakeAccountPrompt> prompt;
    std::unique_ptr<LiveCalendarPermissionService> permission;
    std::unique_ptr<LiveHearingCalendarService> service;
};

// The service and its event store go while the server is asked: the write ends without coming back
// into either, and nothing is written.
TEST_F(LiveHearingCalendarServiceTest, GoneWhileTheServerIsAskedTheWriteEndsWithoutComingBack)
{
    grantAccess();
    // A QCoro task starts running when it is called, so the write is already waiting for the
    // server when the service is destroyed below. Resetting before this line would leave nothing
    // to call, and resetting after the await would test nothing.
    QCoro::Task<bool> ending =
        endsWithOwnerGone(service->addHearingEvent(summons(), receivedAt, QStringLiteral("https://sfpt.example.cn/d/1")));
    service.reset();
    EXPECT_TRUE(awaitTask(std::move(ending)));
    EXPECT_TRUE(server.collections().isEmpty());
}

// Without turns, both writes could find no calendar and each make its own, or both could miss the
// other's event.
TEST_F(LiveHearingCalendarServiceTest, OverlappingWritesTakeTurnsAndMakeOneEvent)
{
    grantAccess();
    // The service is a parameter and not a capture because a coroutine copies its parameters into
    // its own frame, while captures stay in the lambda object.
    auto collect = [](LiveHearingCalendarService *service) -> QCoro::Task<QList<HearingCalendarWriteResult>> {
        // Both tasks are started before either is awaited; awaiting the first before starting the
        // second would remove the overlap.
        QCoro::Task<HearingCalendarWriteResult> first = service->addHearingEvent(summons(), receivedAt, std::nullopt);
        QCoro::Task<HearingCalendarWriteResult> second = service->addHearingEvent(summons(), receivedAt, std::nullopt);
        QList<HearingCalendarWriteResult> results;
        results.append(co_await first);
        results.append(co_await second);
        co_return results;
    };
    const QList<HearingCalendarWriteResult> results = awaitTask(collect(service.get()));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.at(0).outcome, HearingCalendarWriteResult::Outcome::created);
    EXPECT_EQ(results.at(1).outcome, HearingCalendarWriteResult::Outcome::alreadyExists);
    ASSERT_EQ(server.collections().size(), 1);
    EXPECT_EQ(server.storedEvents(server.collections().first()).size(), 1);
}

// The second title ends in a blank and so is a different name. If titles were trimmed, there would
// be two namesakes and a third calendar would be made, as in the next test.
TEST_F(LiveHearingCalendarServiceTest, LoneUserCalendarIsAdoptedWithoutRemembering)
{
    server.addCalendar(QStringLiteral("court"), QStringLiteral("开庭"), QColor(QStringLiteral("#336699")));
    server.addCalendar(QStringLiteral("spaced"), QStringLiteral("开庭 "), std::nullopt);
    grantAccess();
    const HearingCalendarWriteResult result = add();

    EXPECT_EQ(collectionOf(result.eventIdentifier), QStringLiteral("court"));
    EXPECT_EQ(server.collections(), (QStringList {QStringLiteral("court"), QStringLiteral("spaced")}));
    EXPECT_EQ(server.storedEvents(QStringLiteral("court")).size(), 1);
    // Adoption leaves both keys unset; a calendar the service makes itself is remembered, as the
    // tests below show.
    EXPECT_FALSE(settings->contains(service->identifierKey()));
    EXPECT_FALSE(settings->contains(service->colorKey()));
}

TEST_F(LiveHearingCalendarServiceTest, TwoWritableNamesakesWithoutMemoryMakeAThirdInTheFarthestColour)
{
    // In channel bytes 0.88, 0.22 and 0.27 are 224, 56 and 69, which is #E03845, the first palette
    // colour in the server test below.
    server.addCalendar(QStringLiteral("first"), QStringLiteral("开庭"), QColor::fromRgbF(0.88f, 0.22f, 0.27f));
    server.addCalendar(QStringLiteral("second"), QStringLiteral("开庭"), QColor::fromRgbF(0.12f, 0.48f, 0.96f));
    grantAccess();
    const HearingCalendarWriteResult result = add();

    const QString created = collectionOf(result.eventIdentifier);
    EXPECT_NE(created, QStringLiteral("first"));
    EXPECT_NE(created, QStringLiteral("second"));
    EXPECT_EQ(server.collections().size(), 3);
    // Palette entry 9 lies farthest from entries 1 and 2.
    EXPECT_EQ(server.storedColor(created), QStringLiteral("#4FAB21FF"));

    // Now remembered, the new calendar is reused although three namesakes exist.
    const HearingCalendarWriteResult again = add();
    EXPECT_EQ(again.outcome, HearingCalendarWriteResult::Outcome::alreadyExists);
    EXPECT_EQ(server.collections().size(), 3);
}

TEST_F(LiveHearingCalendarServiceTest, ReadOnlyCalendarIsNeverUsed)
{
    server.addCalendar(QStringLiteral("readonly-court"), QStringLiteral("开庭"), QColor::fromRgbF(0.12f, 0.48f, 0.96f));
    // Even a remembered identifier does not make a read-only calendar usable.
    settings->setValue(service->identifierKey(), server.calendarURL(QStringLiteral("readonly-court")));
    grantAccess();
    // The remembered identifier and the title both point to the read-only calendar, yet the write
    // goes to a new one, which makes two collections.
    const HearingCalendarWriteResult result = add();

    EXPECT_NE(collectionOf(result.eventIdentifier), QStringLiteral("readonly-court"));
    EXPECT_TRUE(server.storedEvents(QStringLiteral("readonly-court")).isEmpty());
    EXPECT_EQ(server.collections().size(), 2);
}

TEST_F(LiveHearingCalendarServiceTest, VanishedRememberedCalendarIsRecoveredByAccountAndColour)
{
    server.addCalendar(QStringLiteral("blue"), QStringLiteral("开庭"), QColor::fromRgbF(0.12f, 0.48f, 0.96f));
    server.addCalendar(QStringLiteral("green"), QStringLiteral("开庭"), QColor::fromRgbF(0.12f, 0.66f, 0.42f));
    // No calendar has this identifier, and two share the title, so neither is enough to choose;
    // the colour has to decide.
    settings->setValue(service->identifierKey(), server.calendarURL(QStringLiteral("gone")));
    // Red, green, blue and alpha as fractions, equal to the colour of "green" above.
    settings->setValue(service->colorKey(), QVariantList {0.12, 0.66, 0.42, 1.0});
    // This account identifier matches nothing, so the account can be recognised only by its title,
    // "iCloud", which makeStore() gives the loopback server.
    settings->setValue(service->sourceIdentifierKey(), QStringLiteral("elsewhere"));
    settings->setValue(service->sourceTitleKey(), QStringLiteral("iCloud"));
    grantAccess();
    const HearingCalendarWriteResult result = add();

    EXPECT_EQ(collectionOf(result.eventIdentifier), QStringLiteral("green"));
    // Recovery also refreshes what is remembered: the identifier and account now name the calendar
    // that was found, not the one that is gone.
    EXPECT_EQ(settings->value(service->identifierKey()).toString(), server.calendarURL(QStringLiteral("green")));
    EXPECT_EQ(settings->value(service->sourceIdentifierKey()).toString(), server.baseURL() + QStringLiteral("alice/"));
    EXPECT_EQ(server.collections().size(), 2);
}

TEST_F(LiveHearingCalendarServiceTest, AnyConnectedCalDAVAccountHoldsTheHearingCalendar)
{
    server.addCalendar(QStringLiteral("court"), QStringLiteral("开庭"), std::nullopt);
    // With this domain the loopback server no longer counts as iCloud for the writing service, and
    // its calendar is still adopted.
    service = std::make_unique<LiveHearingCalendarService>(makeStore(QStringLiteral("icloud.com")), QStringLiteral("开庭"), settings);
    grantAccess();
    const HearingCalendarWriteResult result = add();
    EXPECT_EQ(collectionOf(result.eventIdentifier), QStringLiteral("court"));
    EXPECT_EQ(server.storedEvents(QStringLiteral("court")).size(), 1);
}

TEST_F(LiveHearingCalendarServiceTest, WithoutFullAccessOrHearingDataNothingIsWritten)
{
    // Asked before the grant and with valid data, so missing access is the only possible reason
    // for the failure.
    EXPECT_EQ(failureOf(), Case::permissionRequired);

    grantAccess();
    CourtSummonsInformation blankCaseNumber = summons();
    // Two blanks, not an empty string, so a plain check for emptiness would let this through.
    blankCaseNumber.caseNumber = QStringLiteral("  ");
    EXPECT_EQ(failureOf(blankCaseNumber), Case::invalidHearingInformation);
    CourtSummonsInformation noStart = summons();
    noStart.startAt.reset();
    EXPECT_EQ(failureOf(noStart), Case::invalidHearingInformation);
    // The refusals come before any calendar is made; otherwise an empty collection would be left
    // behind.
    EXPECT_TRUE(server.collections().isEmpty());
}

TEST_F(LiveHearingCalendarServiceTest, WrongPasswordEndsInThePermissionState)
{
    prompt->setAnswer(CalDAVAccount {.serverURL = server.baseURL(), .userName = server.userName(), .password = QStringLiteral("wrong")});
    try {
        // A refused password arrives as an exception, not as a false result, so reaching the next
        // line is itself a failure.
        awaitTask(permission->requestAccess());
        ADD_FAILURE() << "a refused password was granted";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.errorCase(), CalendarStoreError::Case::credentialsRejected);
    }
    // The status goes back to undecided and not to denied, so access can be requested again.
    EXPECT_EQ(permission->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);

    // A password changed on the server after access was granted: the write asks for access again.
    prompt->setAnswer(CalDAVAccount {.serverURL = server.baseURL(), .userName = server.userName(), .password = server.password()});
    grantAccess();
    // The grant above used the old password, so the write is the first to meet the refusal and has
    // to turn it into permissionRequired.
    server.setPassword(QStringLiteral("changed"));
    EXPECT_EQ(failureOf(), Case::permissionRequired);
    EXPECT_EQ(permission->authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    EXPECT_EQ(CalendarConnectionReading::forStatus(permission->authorizationStatus()).state, ServiceConnectionState::notChecked());
}

// The same writes on each kind of server: one that keeps the calendar's colour and one that does not.
class LiveHearingCalendarServerTest : public CalDAVServerTest
{
protected:
    void SetUp() override
    {
        CalDAVServerTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so it is
        // checked here before the server is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // This service lives only until SetUp() ends; later stores rely on what the grant left in
        // the shared credentials and settings.
        LiveCalendarPermissionService permission(makeStore());
        ASSERT_TRUE(awaitTask(permission.requestAccess()));
    }

    // A service as a new run makes it: its own event store on the same account and user defaults.
    std::unique_ptr<LiveHearingCalendarService> makeService()
    {
        return std::make_unique<LiveHearingCalendarService>(makeStore(), QStringLiteral("开庭"), settings);
    }

    std::shared_ptr<CalDAVEventStore> makeStore()
    {
        return std::make_shared<CalDAVEventStore>(
            credentials, prompt, CalDAVStoreOptions {.settings = settings, .iCloudDomain = QStringLiteral("127.0.0.1")});
    }
};

TEST_P(LiveHearingCalendarServerTest, FirstWriteCreatesTheCalendarAndALaterRunReusesItsEvent)
{
    // A calendar remembered from before, gone since: its colour must not outlive it.
    settings->setValue(makeService()->colorKey(), QVariantList {0.12, 0.66, 0.42, 1.0});
    // The temporary service lives until the end of the full expression, so it outlasts the awaited
    // write.
    const HearingCalendarWriteResult result =
        awaitTask(makeService()->addHearingEvent(summons(), receivedAt, QStringLiteral("https://sfpt.example.cn/d/1")));

    EXPECT_EQ(result.outcome, HearingCalendarWriteResult::Outcome::created);
    EXPECT_EQ(result.calendarName, QStringLiteral("开庭"));
    EXPECT_EQ(result.calendarSource, QStringLiteral("iCloud"));
    EXPECT_EQ(result.title, QStringLiteral("开庭：（2024）京0105民初12345号 民间借贷纠纷"));
    EXPECT_EQ(result.startAt, *summons().startAt);
    EXPECT_EQ(result.location, QStringLiteral("北京市朝阳区人民法院 第一法庭"));
    // Seconds before the start: 7 × 86400 = 604800 for a week and 86400 for a day, stored below as
    // -P7D and -P1D.
    EXPECT_EQ(result.alarmOffsets, (QList<double> {-604800, -86400}));

    // The server's own files hold the new calendar and the event with its alarms.
    const QStringList collections = server->collections();
    ASSERT_EQ(collections.size(), 1);
    const QList<QByteArray> events = server->storedEvents(collections.first());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().count("BEGIN:VALARM"), 2);
    EXPECT_TRUE(events.first().contains("TRIGGER:-P7D")) << events.first().toStdString();
    EXPECT_TRUE(events.first().contains("TRIGGER:-P1D")) << events.first().toStdString();
    EXPECT_TRUE(events.first().contains("DTSTART:20240305T063000Z")) << events.first().toStdString();

    // Palette colour 1 is remembered where the server keeps it; otherwise the calendar is known by its
    // identifier alone.
    LiveHearingCalendarService reader(makeStore(), QStringLiteral("开庭"), settings);
    EXPECT_EQ(settings->value(reader.identifierKey()).toString(), server->calendarURL(collections.first()));
    // Empty when this kind of server does not keep a colour, which selects the branch to check.
    const std::optional<QString> storedColor = server->storedColor(collections.first());
    if (storedColor) {
        EXPECT_EQ(*storedColor, QStringLiteral("#E03845FF"));
        EXPECT_EQ(reader.rememberedCalendarColor(), HearingCalendarColor::fromColor(QColor(QStringLiteral("#E03845"))));
    } else {
        // The green value set at the start must be gone here, or a later recovery could search for
        // a colour that no calendar has.
        EXPECT_FALSE(settings->contains(reader.colorKey()));
    }
    EXPECT_EQ(settings->value(reader.sourceTitleKey()).toString(), QStringLiteral("iCloud"));

    // A later run writes the same hearing with a new venue into the same event.
    CourtSummonsInformation changed = summons();
    changed.venue = QStringLiteral("第三法庭");
    const HearingCalendarWriteResult second =
        awaitTask(makeService()->addHearingEvent(changed, receivedAt, QStringLiteral("https://sfpt.example.cn/d/1")));
    // The outcome says the event already existed even though its content was updated: the
    // identifier stays and the location is new.
    EXPECT_EQ(second.outcome, HearingCalendarWriteResult::Outcome::alreadyExists);
    EXPECT_EQ(second.eventIdentifier, result.eventIdentifier);
    EXPECT_EQ(second.location, QStringLiteral("北京市朝阳区人民法院 第三法庭"));
    EXPECT_EQ(server->collections(), collections);
    const QList<QByteArray> rewritten = server->storedEvents(collections.first());
    ASSERT_EQ(rewritten.size(), 1);
    // Still two alarms, so a rewrite replaces them instead of adding two more.
    EXPECT_EQ(rewritten.first().count("BEGIN:VALARM"), 2);
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveHearingCalendarServerTest, testing::ValuesIn(calDAVServerKinds()),
                         [](const testing::TestParamInfo<CalDAVServerKind> &info) { return nameOf(info.param); });

} // namespace
