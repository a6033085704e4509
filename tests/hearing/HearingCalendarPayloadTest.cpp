/*
 * Checks the calendar event built from a court summons: its title, start, end, location and notes,
 * or no event at all when a required field is missing. A table of sparse summonses covers
 * trimming, omitted fields and the rejected cases, while a separate test fills every field to pin
 * the order of the note lines. The expected texts are in Shanghai time although the receipt time
 * is supplied in UTC, so conversion is tested along the way. The last test checks the date
 * formatter by itself.
 */
#include "hearing/HearingCalendarPayload.h"
#include "hearing/HearingNotesDateFormatter.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
const QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));

// Turns nullptr into an absent field, while a text of blanks stays present and has to be
// recognised as blank by the code under test.
std::optional<QString> optionalText(const char *utf8)
{
    return utf8 ? std::optional<QString>(QString::fromUtf8(utf8)) : std::nullopt;
}

// "2024-03-05 14:30" read as Shanghai time.
QDateTime shanghaiTime(const char *text)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    // setTimeZone keeps the clock reading and only changes the zone it belongs to, which is what
    // parsing needs. Converting with toTimeZone would shift the hour on a machine outside Shanghai
    // time.
    date.setTimeZone(shanghai);
    return date;
}

// 2024-03-01 10:00 in Shanghai, given in UTC so the notes must convert it.
const QDateTime receivedAt(QDate(2024, 3, 1), QTime(2, 0), QTimeZone::utc());
}

// Inputs come first, then expectations. A row that expects a payload must also give start and end,
// since both are parsed into times to compare with.
struct PayloadRow {
    const char *name;
    const char *caseNumber;
    const char *cause;
    const char *courtName;
    const char *venue;
    const char *judge;
    const char *start; // Shanghai time; nullptr: none
    const char *deliveryLink;
    const char *sourcePath;
    // Also switches the test's branch: with nullptr the remaining expectations are not looked at.
    const char *title; // nullptr: no payload
    const char *location;
    const char *end;
    const char *notes;
};

// A payload needs a start and a case number that is not blank. The title is the trimmed case
// number, followed by a space and the cause when there is one. The location joins court and venue
// with a space and drops whichever is blank, so onlyVenue yields just the venue. The end is one
// hour after the start, even across midnight: 23:30 becomes 00:30 on the next day. Blank fields
// get no line in the notes, whereas the receipt time is present in each expected text.
const PayloadRow payloadRows[] = {
    {.name = "caseNumberAndCause", .caseNumber = "（2024）京0105民初12345号", .cause = "民间借贷纠纷",
     .start = "2024-03-05 14:30", .title = "开庭：（2024）京0105民初12345号 民间借贷纠纷", .location = "",
     .end = "2024-03-05 15:30",
     .notes = "法院传票自动识别\n案号：（2024）京0105民初12345号\n案由：民间借贷纠纷\n开庭时间：2024年3月5日 14:30\n"
              "短信接收时间：2024年3月1日 10:00"},
    {.name = "blankCauseLeavesTitleBare", .caseNumber = " （2024）京0105民初12345号\n", .cause = " \u3000",
     .start = "2024-03-05 14:30", .title = "开庭：（2024）京0105民初12345号", .location = "", .end = "2024-03-05 15:30",
     .notes = "法院传票自动识别\n案号：（2024）京0105民初12345号\n开庭时间：2024年3月5日 14:30\n"
              "短信接收时间：2024年3月1日 10:00"},
    {.name = "blankCaseNumber", .caseNumber = "   ", .start = "2024-03-05 14:30", .title = nullptr},
    {.name = "noCaseNumber", .start = "2024-03-05 14:30", .title = nullptr},
    {.name = "noStart", .caseNumber = "（2024）京0105民初1号", .title = nullptr},
    {.name = "courtAndVenue", .caseNumber = "（2024）京0105民初1号", .courtName = "北京市朝阳区人民法院",
     .venue = "第一法庭", .start = "2024-03-05 09:00", .title = "开庭：（2024）京0105民初1号",
     .location = "北京市朝阳区人民法院 第一法庭", .end = "2024-03-05 10:00",
     .notes = "法院传票自动识别\n案号：（2024）京0105民初1号\n开庭时间：2024年3月5日 09:00\n法院：北京市朝阳区人民法院\n"
              "应到处所：第一法庭\n短信接收时间：2024年3月1日 10:00"},
    {.name = "onlyVenue", .caseNumber = "（2024）京0105民初1号", .courtName = " ", .venue = " 第一法庭 ",
     .start = "2024-03-05 09:00", .title = "开庭：（2024）京0105民初1号", .location = "第一法庭", .end = "2024-03-05 10:00",
     .notes = "法院传票自动识别\n案号：（2024）京0105民初1号\n开庭时间：2024年3月5日 09:00\n应到处所：第一法庭\n"
              "短信接收时间：2024年3月1日 10:00"},
    {.name = "trimmedJudgeLinkAndSource", .caseNumber = "（2024）京0105民初1号", .judge = " 张三 ",
     .start = "2024-03-05 23:30", .deliveryLink = "https://court.example/zxfw/#/a", .sourcePath = "/tmp/传票.pdf",
     .title = "开庭：（2024）京0105民初1号", .location = "", .end = "2024-03-06 00:30",
     .notes = "法院传票自动识别\n案号：（2024）京0105民初1号\n开庭时间：2024年3月5日 23:30\n承办法官/承办人：张三\n"
              "短信接收时间：2024年3月1日 10:00\n原始送达链接：https://court.example/zxfw/#/a\n来源 PDF：/tmp/传票.pdf"},
};

class HearingCalendarPayloadTest : public testing::TestWithParam<PayloadRow> {};

TEST_P(HearingCalendarPayloadTest, MatchesTable)
{
    const PayloadRow &row = GetParam();
    // The document name is fixed and appears in no expected note; the PDF line uses the source
    // path instead.
    const CourtSummonsInformation summons{
        .id = QUuid::createUuid(),
        .documentName = QStringLiteral("传票.pdf"),
        .sourcePDFPath = optionalText(row.sourcePath),
        .caseNumber = optionalText(row.caseNumber),
        .cause = optionalText(row.cause),
        .startAt = row.start ? std::optional<QDateTime>(shanghaiTime(row.start)) : std::nullopt,
        .venue = optionalText(row.venue),
        .courtName = optionalText(row.courtName),
        .judge = optionalText(row.judge),
    };
    // The receipt time and delivery link are passed separately because they are not part of the
    // summons.
    const std::optional<HearingCalendarPayload> payload = HearingCalendarPayload::make(
        summons, receivedAt, optionalText(row.deliveryLink), HearingCalendarFormatting::calendar());
    if (!row.title) {
        EXPECT_EQ(payload, std::nullopt);
        return;
    }
    // Stops the test before the optional is dereferenced, which would be undefined behaviour if it
    // were empty.
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->title, QString::fromUtf8(row.title));
    EXPECT_EQ(payload->startAt, shanghaiTime(row.start));
    EXPECT_EQ(payload->endAt, shanghaiTime(row.end));
    EXPECT_EQ(payload->location, QString::fromUtf8(row.location));
    EXPECT_EQ(payload->notes, QString::fromUtf8(row.notes));
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingCalendarPayloadTest, testing::ValuesIn(payloadRows),
                         [](const testing::TestParamInfo<PayloadRow> &info) { return info.param.name; });

// Compares the whole text at once, so a moved, missing or extra line fails. The order here differs
// from the order of the struct's fields: for instance, the court line comes before the venue line
// although venue is declared first.
TEST(HearingCalendarPayloadTest, NotesListEveryFieldInOrder)
{
    const CourtSummonsInformation summons{
        .id = QUuid::createUuid(),
        .documentName = QStringLiteral("传票.pdf"),
        .sourcePDFPath = QStringLiteral("/data/传票.pdf"),
        .caseNumber = QStringLiteral("（2024）京0105民初12345号"),
        .cause = QStringLiteral("民间借贷纠纷"),
        .summonedPerson = QStringLiteral("张三"),
        .hearingPurpose = QStringLiteral("开庭"),
        .startAt = shanghaiTime("2024-03-05 14:30"),
        .venue = QStringLiteral("第一法庭"),
        .courtName = QStringLiteral("北京市朝阳区人民法院"),
        .judge = QStringLiteral("李明"),
        .clerk = QStringLiteral("王芳"),
        .phone = QStringLiteral("010-12345678"),
        .courtAddress = QStringLiteral("北京市朝阳区朝阳路100号"),
    };
    const std::optional<HearingCalendarPayload> payload = HearingCalendarPayload::make(
        summons, receivedAt, QStringLiteral("https://court.example/zxfw/"), HearingCalendarFormatting::calendar());
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->notes, QString::fromUtf8("法院传票自动识别\n"
                                                "案号：（2024）京0105民初12345号\n"
                                                "案由：民间借贷纠纷\n"
                                                "被传唤人：张三\n"
                                                "传唤事由：开庭\n"
                                                "开庭时间：2024年3月5日 14:30\n"
                                                "法院：北京市朝阳区人民法院\n"
                                                "应到处所：第一法庭\n"
                                                "承办法官/承办人：李明\n"
                                                "书记员：王芳\n"
                                                "联系电话：010-12345678\n"
                                                "联系地址：北京市朝阳区朝阳路100号\n"
                                                "短信接收时间：2024年3月1日 10:00\n"
                                                "原始送达链接：https://court.example/zxfw/\n"
                                                "来源 PDF：/data/传票.pdf"));
}

// The day must be taken after conversion to UTC+8. In the first case 22:05 UTC becomes 06:05 on
// the following day. In the second, 14:30 at UTC-5 is 19:30 UTC and then 03:30 the next day, which
// also moves the month and the year. Month and day lose their leading zeros, but hours and minutes
// keep two digits.
TEST(HearingNotesDateFormatterTest, WritesShanghaiTimeWithoutLeadingZeros)
{
    EXPECT_EQ(HearingNotesDateFormatter::string(QDateTime(QDate(2024, 3, 4), QTime(22, 5), QTimeZone::utc())),
              QString::fromUtf8("2024年3月5日 06:05"));
    EXPECT_EQ(HearingNotesDateFormatter::string(QDateTime(QDate(2024, 12, 31), QTime(14, 30), QTimeZone(-5 * 3600))),
              QString::fromUtf8("2025年1月1日 03:30"));
}
