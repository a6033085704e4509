/*
 * Checks the texts and colours the calendar page shows for a hearing row and for the history
 * toggle, without building a widget. The two parameterised suites read tables: each table row
 * becomes one named test, which builds a task with HearingTaskBuilder, turns it into a case item
 * and compares the made content with the expected columns. The last test calls the toggle's make
 * directly, once folded and once open.
 */
#include "ui/calendar/HearingCalendarRowContent.h"
#include "ui/calendar/HearingHistoryToggleContent.h"

#include "HearingTaskBuilder.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The two flags are the input and the remaining columns the expected look. An empty background or
// selectionBar means that the row must have none, so a stray highlight fails the test as much as a
// wrong one.
struct RowLookRow {
    const char *name;
    bool isSelected;
    bool isHistorical;
    AppPalette::Token tileTint;
    AppPalette::Token caseNumberColor;
    std::optional<AppColorStyle> background;
    std::optional<AppPalette::Token> selectionBar;
};

// The table covers all four combinations of the flags. History alone decides tint and text colour,
// so both upcoming rows share positive and textPrimary; selection alone adds the background and
// the bar, whose colours again depend on history: brandSoft at 0.52 for upcoming, textTertiary at
// 0.12 for history.
const RowLookRow rowLookRows[] = {
    {"upcoming", false, false, AppPalette::positive, AppPalette::textPrimary, std::nullopt, std::nullopt},
    {"upcomingSelected", true, false, AppPalette::positive, AppPalette::textPrimary,
     AppColorStyle::of(AppPalette::brandSoft, 0.52), AppPalette::brand},
    {"history", false, true, AppPalette::textTertiary, AppPalette::textSecondary, std::nullopt, std::nullopt},
    {"historySelected", true, true, AppPalette::textTertiary, AppPalette::textSecondary,
     AppColorStyle::of(AppPalette::textTertiary, 0.12), AppPalette::textTertiary},
};

class HearingCalendarRowLookTest : public testing::TestWithParam<RowLookRow> {};

TEST_P(HearingCalendarRowLookTest, MatchesTable)
{
    const RowLookRow &row = GetParam();
    // The builder's task holds exactly one hearing, so first() is that hearing. The start is given
    // in Beijing time, and 5 March 2024 at 14:30 must read with an unpadded month and day and the
    // short weekday.
    const HearingCalendarCaseItem item = HearingCalendarCaseItem::items(
        HearingTaskBuilder{.startAt = HearingTaskBuilder::beijing(2024, 3, 5, 14, 30)}.task()).first();
    const HearingCalendarRowContent content = HearingCalendarRowContent::make(item, row.isSelected, row.isHistorical);
    EXPECT_EQ(content.date, QStringLiteral("2024年3月5日 周二 14:30"));
    EXPECT_EQ(content.tileTint, row.tileTint);
    // The date shares the tile's tint, so one table column serves both checks.
    EXPECT_EQ(content.dateColor, row.tileTint);
    EXPECT_EQ(content.caseNumberColor, row.caseNumberColor);
    EXPECT_EQ(content.background, row.background);
    EXPECT_EQ(content.selectionBar, row.selectionBar);
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingCalendarRowLookTest, testing::ValuesIn(rowLookRows),
                         [](const testing::TestParamInfo<RowLookRow> &info) { return info.param.name; });

struct DetailsRow {
    const char *name;
    std::optional<QString> courtName;
    std::optional<QString> venue;
    const char *expected;
};

// Presence decides whether a part is joined, not its text. With both parts missing the line is
// empty, with one there is no separator, and an empty but present court still brings its
// separator, giving " · 第一法庭".
const DetailsRow detailsRows[] = {
    {"courtAndVenue", QStringLiteral("朝阳法院"), QStringLiteral("第一法庭"), "朝阳法院 · 第一法庭"},
    {"venueOnly", std::nullopt, QStringLiteral("第一法庭"), "第一法庭"},
    {"courtOnly", QStringLiteral("朝阳法院"), std::nullopt, "朝阳法院"},
    {"neither", std::nullopt, std::nullopt, ""},
    {"emptyCourtStillCounts", QString(), QStringLiteral("第一法庭"), " · 第一法庭"},
};

class HearingCalendarRowDetailsTest : public testing::TestWithParam<DetailsRow> {};

TEST_P(HearingCalendarRowDetailsTest, JoinsRecordedParts)
{
    const DetailsRow &row = GetParam();
    HearingTaskBuilder builder{.startAt = HearingTaskBuilder::beijing(2024, 3, 5, 14, 30)};
    builder.courtName = row.courtName;
    builder.venue = row.venue;
    // The task has no court of its own, so the summons' absence shows.
    DeliveryTask task = builder.task();
    task.courtName.reset();
    const HearingCalendarCaseItem item = HearingCalendarCaseItem::items(task).first();
    // Neither flag matters for this line, so both stay false. The expected text is a plain char
    // pointer in the table and has to be decoded as UTF-8 before the comparison.
    EXPECT_EQ(HearingCalendarRowContent::make(item, false, false).details, QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingCalendarRowDetailsTest, testing::ValuesIn(detailsRows),
                         [](const testing::TestParamInfo<DetailsRow> &info) { return info.param.name; });

TEST(HearingHistoryToggleContent, FoldedAndOpen)
{
    // The chevron points up while folded because the history unfolds upwards, as the subtitle and
    // the hint say. The count of 3 appears in the accessible name only, while the folded state is
    // carried by the accessible value.
    const HearingHistoryToggleContent folded = HearingHistoryToggleContent::make(false, 3);
    EXPECT_EQ(folded.subtitle, QStringLiteral("已收起，点击向上展开"));
    EXPECT_EQ(folded.chevron, QStringLiteral("chevron.up"));
    EXPECT_EQ(folded.accessibleName, QStringLiteral("历史日程，3 项"));
    EXPECT_EQ(folded.accessibleValue, QStringLiteral("已收起"));
    EXPECT_EQ(folded.accessibleHint, QStringLiteral("点击向上展开历史日程"));
    EXPECT_EQ(folded.backgroundOpacity, 0.28);

    const HearingHistoryToggleContent open = HearingHistoryToggleContent::make(true, 3);
    EXPECT_EQ(open.subtitle, QStringLiteral("按开庭时间倒序"));
    EXPECT_EQ(open.chevron, QStringLiteral("chevron.down"));
    EXPECT_EQ(open.accessibleValue, QStringLiteral("已展开"));
    EXPECT_EQ(open.accessibleHint, QStringLiteral("点击收起历史日程"));
    EXPECT_EQ(open.backgroundOpacity, 0.42);
}

} // namespace
