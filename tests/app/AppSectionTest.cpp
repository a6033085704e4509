/*
 * Compares what the sections answer (title, symbol, group, raw value, badge count) and the looks
 * of badges and sidebar rows with values written out by hand. Two tables feed parameterised tests,
 * one case per row, so a failure names the row it came from. Plain tests cover parsing, the group
 * titles and the selected and unselected row looks. The functions are called directly on values,
 * without a window or a store, so the cases do not depend on the order they run in.
 */
#include "app/SidebarBadge.h"
#include "ui/design/AppSection.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One section with the answer expected from each lookup. The name is both the raw value and the
// suffix of the gtest case, so it must be unique in the table and hold only ASCII letters, digits
// or underscores.
struct SectionRow {
    const char *name;
    AppSection section;
    const char *title;
    const char *systemImage;
    AppSectionGroup group;
    std::optional<int> badge; // from the counts below
};

// Distinct numbers, so each section's badge shows which list it counts.
const SidebarCounts counts{.active = 11, .pendingReview = 3, .pendingArchive = 4, .completed = 5,
                           .preliminarilyIgnored = 6, .finallyIgnored = 7, .hearingItems = 8};

// The counts are paired by meaning, not by name: inbox shows active (11), archived shows completed
// (5) and calendar shows hearingItems (8). A nullopt says that the section counts nothing, which
// is not the same as a count of 0.
const SectionRow sectionRows[] = {
    {"dashboard", AppSection::dashboard, "工作台", "square.grid.2x2", AppSectionGroup::handling, std::nullopt},
    {"inbox", AppSection::inbox, "送达收件箱", "tray", AppSectionGroup::handling, 11},
    {"review", AppSection::review, "异常处理", "exclamationmark.triangle", AppSectionGroup::handling, 3},
    {"downloaded", AppSection::downloaded, "待归档", "tray.and.arrow.down", AppSectionGroup::files, 4},
    {"archived", AppSection::archived, "已归档", "archivebox.fill", AppSectionGroup::files, 5},
    {"ignored", AppSection::ignored, "初步忽略", "eye.slash", AppSectionGroup::files, 6},
    {"finallyIgnored", AppSection::finallyIgnored, "最终忽略", "checkmark.shield", AppSectionGroup::files, 7},
    {"calendar", AppSection::calendar, "开庭日历", "calendar.badge.checkmark", AppSectionGroup::files, 8},
    {"settings", AppSection::settings, "设置", "gearshape", AppSectionGroup::separate, std::nullopt},
};

class AppSectionTest : public testing::TestWithParam<SectionRow> {};

TEST_P(AppSectionTest, MatchesTable)
{
    const SectionRow &row = GetParam();
    EXPECT_EQ(appSectionTitle(row.section), QString::fromUtf8(row.title));
    EXPECT_EQ(appSectionSystemImage(row.section), QString::fromUtf8(row.systemImage));
    EXPECT_EQ(appSectionGroup(row.section), row.group);
    EXPECT_EQ(sidebarBadgeCount(row.section, counts), row.badge);
    // The last two checks are a round trip: the section must give its raw value and the raw value
    // must give back the same section.
    EXPECT_EQ(rawValue(row.section), QString::fromLatin1(row.name));
    EXPECT_EQ(appSectionFromRawValue(QString::fromLatin1(row.name)), row.section);
}

INSTANTIATE_TEST_SUITE_P(Rows, AppSectionTest, testing::ValuesIn(sectionRows),
                         [](const testing::TestParamInfo<SectionRow> &info) { return info.param.name; });

// Parsing is exact: a capital letter, an empty string or an unknown word gives no section. A
// section added to the list fails the size check, a reminder to give it a row in the table above.
TEST(AppSectionTest, ParsesOnlyTheNineRawValues)
{
    EXPECT_EQ(allAppSections().size(), 9);
    EXPECT_FALSE(appSectionFromRawValue(QStringLiteral("Dashboard")));
    EXPECT_FALSE(appSectionFromRawValue(QStringLiteral("")));
    EXPECT_FALSE(appSectionFromRawValue(QStringLiteral("initiallyIgnored")));
    EXPECT_EQ(appSectionGroupTitle(AppSectionGroup::handling), QStringLiteral("处置"));
    EXPECT_EQ(appSectionGroupTitle(AppSectionGroup::files), QStringLiteral("卷宗"));
}

struct BadgeLookRow {
    const char *name;
    AppSection section;
    std::optional<int> count;
    SidebarBadgeLook expected;
};

// An empty {} expects the default look. A count of 0 and a missing count both end there, even for
// review, so the check for nothing to show has to come before the choice of red or grey.
const BadgeLookRow badgeLookRows[] = {
    {"zeroShowsNothing", AppSection::inbox, 0, {}},
    {"noCountShowsNothing", AppSection::dashboard, std::nullopt, {}},
    {"oneShowsOne", AppSection::inbox, 1,
     {.visible = true, .text = QStringLiteral("1"), .textColor = AppPalette::textSecondary,
      .fill = AppPalette::inputFill, .fillOpacity = 1.0}},
    {"reviewIsRedOnFaintRed", AppSection::review, 1,
     {.visible = true, .text = QStringLiteral("1"), .textColor = AppPalette::negative, .fill = AppPalette::negative,
      .fillOpacity = 0.08}},
    {"reviewZeroShowsNothing", AppSection::review, 0, {}},
    {"calendarIsGrey", AppSection::calendar, 12,
     {.visible = true, .text = QStringLiteral("12"), .textColor = AppPalette::textSecondary,
      .fill = AppPalette::inputFill, .fillOpacity = 1.0}},
};

class SidebarBadgeLookTest : public testing::TestWithParam<BadgeLookRow> {};

TEST_P(SidebarBadgeLookTest, MatchesTable)
{
    const BadgeLookRow &row = GetParam();
    EXPECT_EQ(sidebarBadgeLook(row.section, row.count), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SidebarBadgeLookTest, testing::ValuesIn(badgeLookRows),
                         [](const testing::TestParamInfo<BadgeLookRow> &info) { return info.param.name; });

TEST(SidebarRowLookTest, SelectedRowTakesTheAccentAndTheBar)
{
    const SidebarRowLook selected = sidebarRowLook(true);
    EXPECT_EQ(selected.symbolColor, AppPalette::accent);
    EXPECT_EQ(selected.titleColor, AppPalette::textPrimary);
    EXPECT_EQ(selected.titleWeight, AppFontWeight::semibold);
    EXPECT_EQ(selected.fill, AppPalette::sidebarSelection);
    EXPECT_TRUE(selected.showsSelectionBar);
    const SidebarRowLook plain = sidebarRowLook(false);
    EXPECT_EQ(plain.symbolColor, AppPalette::textSecondary);
    EXPECT_EQ(plain.titleColor, AppPalette::textSecondary);
    EXPECT_EQ(plain.titleWeight, AppFontWeight::medium);
    // The fill is optional: an unselected row must have none at all, not a transparent or default
    // colour.
    EXPECT_FALSE(plain.fill);
    EXPECT_FALSE(plain.showsSelectionBar);
}

} // namespace
