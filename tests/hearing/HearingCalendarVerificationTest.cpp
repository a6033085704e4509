/*
 * Checks the comparison made after an event is saved: the event read back must agree with the
 * payload and the target calendar, or an error says what differs. The table starts from a matching
 * event, damages one aspect per row and expects a particular error case and detail. Two further
 * tests cover the differences that are tolerated and the rule for which calendars count as
 * managed. No calendar server is involved, since all events and calendars are built in memory.
 */
#include "common/TestSupport.h"
#include "hearing/HearingCalendarServiceError.h"
#include "hearing/LiveHearingCalendarService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Defined before target, which copies it: globals in one source file are initialised from top to
// bottom. The same holds for start and payload.
const CalDAVSource iCloud {.identifier = QStringLiteral("https://caldav.icloud.com/1/principal/"),
                           .title = QStringLiteral("iCloud"),
                           .sourceType = CalDAVSourceType::calDAV,
                           .isDelegate = false};
const CalDAVCalendar target {.identifier = QStringLiteral("https://p01-caldav.icloud.com/1/calendars/a/"),
                             .title = QStringLiteral("开庭"),
                             .color = QColor(QStringLiteral("#E03845")),
                             .allowsContentModifications = true,
                             .source = iCloud};
const QDateTime start(QDate(2024, 3, 5), QTime(6, 30), QTimeZone::utc());
const HearingCalendarPayload payload {.title = QStringLiteral("开庭：（2024）京0105民初12345号"),
                                      .startAt = start,
                                      .endAt = start.addSecs(3600),
                                      .location = QStringLiteral("第一法庭"),
                                      .notes = QStringLiteral("法院传票自动识别")};

// A fresh matching event for each test, so one row's change cannot leak into another. The
// payload's end and notes are not carried over, and such an event still passes.
CalDAVEvent readBack()
{
    CalDAVEvent event;
    event.identifier = target.identifier + QStringLiteral("e.ics");
    event.calendar = target;
    event.title = payload.title;
    event.startAt = start;
    event.location = payload.location;
    // Offsets are seconds relative to the start, negative for before: 86400 is one day and 604800
    // is 7 × 86400, one week.
    event.alarmOffsets = {-86400, -604800};
    return event;
}

struct VerificationRow {
    const char *name;
    // Receives the matching event and may dereference its calendar and source, since both are set
    // there.
    std::function<void(CalDAVEvent &)> change;
    HearingCalendarServiceError::Case expectedCase;
    const char *expectedDetail;
};

void PrintTo(const VerificationRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// The calendar title is compared exactly, so a trailing space is enough to fail. A start one
// second off is already too far, and both alarms are required with no extra one allowed. A missing
// identifier or calendar is reported as readBackFailed, because there is then no usable saved
// event to compare, while the other rows give verificationFailed with a text naming the
// difference.
const VerificationRow verificationRows[] = {
    {"otherCalendar", [](CalDAVEvent &e) { e.calendar->identifier += QStringLiteral("x/"); },
     HearingCalendarServiceError::Case::verificationFailed, "日历账户或名称不正确"},
    {"otherCalendarTitle", [](CalDAVEvent &e) { e.calendar->title = QStringLiteral("开庭 "); },
     HearingCalendarServiceError::Case::verificationFailed, "日历账户或名称不正确"},
    {"localSource", [](CalDAVEvent &e) { e.calendar->source->sourceType = CalDAVSourceType::local; },
     HearingCalendarServiceError::Case::verificationFailed, "日历账户或名称不正确"},
    {"delegateSource", [](CalDAVEvent &e) { e.calendar->source->isDelegate = true; },
     HearingCalendarServiceError::Case::verificationFailed, "日历账户或名称不正确"},
    {"titleMissing", [](CalDAVEvent &e) { e.title.reset(); }, HearingCalendarServiceError::Case::verificationFailed, "标题不一致"},
    {"startOneSecondOff", [](CalDAVEvent &e) { e.startAt = start.addSecs(1); },
     HearingCalendarServiceError::Case::verificationFailed, "开庭时间不一致"},
    {"locationCameBackEmpty", [](CalDAVEvent &e) { e.location.reset(); },
     HearingCalendarServiceError::Case::verificationFailed, "开庭地点不一致"},
    {"onlyTheOneDayAlarm", [](CalDAVEvent &e) { e.alarmOffsets = {-86400}; },
     HearingCalendarServiceError::Case::verificationFailed, "提醒时间不完整"},
    {"aThirdAlarm", [](CalDAVEvent &e) { e.alarmOffsets.append(-3600); },
     HearingCalendarServiceError::Case::verificationFailed, "提醒时间不完整"},
    {"noIdentifier", [](CalDAVEvent &e) { e.identifier.reset(); }, HearingCalendarServiceError::Case::readBackFailed, ""},
    {"noCalendar", [](CalDAVEvent &e) { e.calendar.reset(); }, HearingCalendarServiceError::Case::readBackFailed, ""},
};

class VerificationTest : public testing::TestWithParam<VerificationRow>
{
protected:
    // Must stay above service, whose initialiser asks it for a path. Members are destroyed in
    // reverse order, so the service goes before the folder is removed.
    QTemporaryDir folder;
    // The null first argument suffices because the methods called in these tests work on their
    // arguments alone. The settings live in the temporary folder, so a run does not touch the
    // user's own.
    LiveHearingCalendarService service {nullptr, QStringLiteral("开庭"),
                                        std::make_shared<QSettings>(folder.filePath(QStringLiteral("s.ini")), QSettings::IniFormat)};
};

TEST_P(VerificationTest, FirstFailedCheckNamesItsDetail)
{
    const VerificationRow &row = GetParam();
    CalDAVEvent event = readBack();
    row.change(event);
    try {
        service.verifySavedEvent(event, payload, target, false);
        // Reached only if nothing was thrown. An exception of another type is not caught here, and
        // gtest reports it as a failure.
        FAIL() << "verification passed";
    } catch (const HearingCalendarServiceError &error) {
        EXPECT_EQ(error.errorCase(), row.expectedCase);
        EXPECT_EQ(error.detail(), QString::fromUtf8(row.expectedDetail));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, VerificationTest, testing::ValuesIn(verificationRows),
                         [](const testing::TestParamInfo<VerificationRow> &info) { return info.param.name; });

// TEST_F shares the fixture but has no parameter, so GetParam() must not be used in it.
TEST_F(VerificationTest, AlarmsInAnotherOrderAndHalfASecondOffPass)
{
    CalDAVEvent event = readBack();
    // Half a second is within the tolerance, unlike the full second in the table.
    event.startAt = start.addMSecs(500);
    // Passing true as the last argument makes the outcome alreadyExists.
    const HearingCalendarWriteResult result = service.verifySavedEvent(event, payload, target, true);
    EXPECT_EQ(result.outcome, HearingCalendarWriteResult::Outcome::alreadyExists);
    // The event lists the one-day alarm first, yet the result is expected in ascending order.
    EXPECT_EQ(result.alarmOffsets, (QList<double> {-604800, -86400}));
    EXPECT_EQ(result.calendarSource, QStringLiteral("iCloud"));
    EXPECT_EQ(result.location, QStringLiteral("第一法庭"));
}

// A managed calendar needs the configured title and a source that is of type calDAV, is not a
// delegate and has iCloud in its title.
TEST_F(VerificationTest, ManagedCalendarsAreICloudNamesakesOutsideDelegateAccounts)
{
    // Varies only the source and keeps the title at the name the service was built with, so a
    // refusal can come only from the source.
    const auto calendarIn = [](std::optional<CalDAVSource> source) {
        return CalDAVCalendar {.identifier = target.identifier,
                               .title = QStringLiteral("开庭"),
                               .color = std::nullopt,
                               .allowsContentModifications = true,
                               .source = std::move(source)};
    };
    EXPECT_TRUE(service.isManagedICloudCalendar(target));
    // The source title has to contain the word in any letter case; it need not be equal to it.
    EXPECT_TRUE(service.isManagedICloudCalendar(calendarIn(CalDAVSource {
        .identifier = {}, .title = QStringLiteral("my icloud account"), .sourceType = CalDAVSourceType::calDAV, .isDelegate = false})));
    EXPECT_FALSE(service.isManagedICloudCalendar(calendarIn(CalDAVSource {
        .identifier = {}, .title = QStringLiteral("iCloud"), .sourceType = CalDAVSourceType::calDAV, .isDelegate = true})));
    EXPECT_FALSE(service.isManagedICloudCalendar(calendarIn(CalDAVSource {
        .identifier = {}, .title = QStringLiteral("iCloud"), .sourceType = CalDAVSourceType::local, .isDelegate = false})));
    // A calendar without a source is refused, as its account cannot be established.
    EXPECT_FALSE(service.isManagedICloudCalendar(calendarIn(std::nullopt)));
}

} // namespace
