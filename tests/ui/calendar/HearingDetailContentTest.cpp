/*
 * Checks the detail pane's content for one hearing at a given present moment, without a widget.
 * The hearing helper gives a complete builder, a test changes what it needs, itemOf turns it into
 * a case item, and make receives the item with the time to judge it by. The two tests stand on
 * either side of the boundary between upcoming and past: exactly at the start, and one second
 * later.
 */
#include "ui/calendar/HearingDetailContent.h"

#include "HearingTaskBuilder.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Row = HearingDetailContent::Row;

const QDateTime hearingStart = HearingTaskBuilder::beijing(2024, 3, 1, 9, 30);

// A builder's task holds a single hearing, so the first item is the one under test.
HearingCalendarCaseItem itemOf(const HearingTaskBuilder &builder)
{
    return HearingCalendarCaseItem::items(builder.task()).first();
}

// Receipt at 08:05 and processing at 08:07 differ on purpose of telling them apart: a content that
// mixed up the message time and the write time would fail.
HearingTaskBuilder hearing()
{
    return HearingTaskBuilder{.startAt = hearingStart,
                              .receivedAt = HearingTaskBuilder::beijing(2024, 2, 20, 8, 5),
                              .processedAt = HearingTaskBuilder::beijing(2024, 2, 20, 8, 7)};
}

TEST(HearingDetailContent, WrittenHearingShowsEveryFactInBeijingTime)
{
    // The present is the start itself, 09:30, and the hearing still counts as upcoming: the
    // boundary belongs to the upcoming side.
    const HearingDetailContent content = HearingDetailContent::make(itemOf(hearing()), hearingStart);

    EXPECT_EQ(content.caseNumber, QStringLiteral("（2024）京0105民初1号"));
    EXPECT_EQ(content.courtLine, QStringLiteral("北京市朝阳区人民法院"));
    EXPECT_EQ(content.badgeTitle, QStringLiteral("已成功写入"));
    EXPECT_EQ(content.badgeSymbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(content.month, QStringLiteral("3月"));
    EXPECT_EQ(content.day, QStringLiteral("1"));
    EXPECT_EQ(content.hearingDate, QStringLiteral("2024年3月1日 星期五 09:30"));
    EXPECT_EQ(content.timingWord, QStringLiteral("即将开庭"));
    EXPECT_TRUE(content.isUpcoming);
    // Comparing the whole list fixes the labels, their order and their number along with the
    // values. The second test relies on this order when it picks rows by index.
    EXPECT_EQ(content.caseInfoRows, (QList<Row>{{QStringLiteral("案号"), QStringLiteral("（2024）京0105民初1号")},
                                                {QStringLiteral("案由"), QStringLiteral("民间借贷纠纷")},
                                                {QStringLiteral("法院"), QStringLiteral("北京市朝阳区人民法院")},
                                                {QStringLiteral("地点"), QStringLiteral("第一法庭")},
                                                {QStringLiteral("短信时间"), QStringLiteral("2024年2月20日 08:05")}}));
    // A record naming no calendar reads as the defaults.
    EXPECT_EQ(content.writeRecordRows, (QList<Row>{{QStringLiteral("目标日历"), QStringLiteral("iCloud · 开庭")},
                                                   {QStringLiteral("写入时间"), QStringLiteral("2024年2月20日 08:07")},
                                                   {QStringLiteral("来源传票"), QStringLiteral("传票.pdf")}}));
    // The note is the record's detail text, which the builder sets, and is passed on unchanged.
    EXPECT_EQ(content.recordNote, QStringLiteral("已写入并回读确认"));
}

TEST(HearingDetailContent, ConfirmedDuplicateWithMissingFactsOneSecondAfterItsStart)
{
    HearingTaskBuilder builder = hearing();
    builder.status = HearingCalendarWriteStatus::alreadyExists;
    builder.courtName = std::nullopt;
    builder.cause = std::nullopt;
    builder.venue = QString(); // recorded, but empty: shown as it is
    // One second past the start is enough to make the hearing history, so there is no grace
    // period.
    const HearingDetailContent content = HearingDetailContent::make(itemOf(builder), hearingStart.addSecs(1));

    EXPECT_EQ(content.badgeTitle, QStringLiteral("已查重确认"));
    EXPECT_EQ(content.badgeSymbol, QStringLiteral("checkmark.seal.fill"));
    EXPECT_EQ(content.courtLine, QStringLiteral("法院信息未记录"));
    EXPECT_EQ(content.timingWord, QStringLiteral("历史开庭日程"));
    EXPECT_FALSE(content.isUpcoming);
    // Rows 1, 2 and 3 are cause, court and venue. The two absent values read as not recorded,
    // while the venue, present but empty, stays empty. The court line at the top has its own
    // wording for an absent court.
    EXPECT_EQ(content.caseInfoRows.at(1).value, QStringLiteral("未记录"));
    EXPECT_EQ(content.caseInfoRows.at(2).value, QStringLiteral("未记录"));
    EXPECT_EQ(content.caseInfoRows.at(3).value, QString());
}

} // namespace
