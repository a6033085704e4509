/*
 * Checks whether a hearing calendar is reused or a new one created, and which colour a new one
 * gets. Each table row gives candidate calendars, a remembered identifier and optionally the
 * colours already in use, and names the expected decision. Further tests cover the colour helpers
 * that the decision relies on: picking the palette entry farthest from given colours, and matching
 * two colours within a tolerance.
 */
#include "common/TestSupport.h"
#include "hearing/HearingCalendarColor.h"
#include "hearing/HearingCalendarSelectionDecision.h"

#include <gtest/gtest.h>

namespace {

// These reference colours use channels from 0 to 1, with alpha last. Red must equal the first
// palette entry, because the tests expect it when no colour is in use.
const HearingCalendarColor red {0.88, 0.22, 0.27, 1};
const HearingCalendarColor blue {0.12, 0.48, 0.96, 1};
const HearingCalendarColor green {0.12, 0.66, 0.42, 1};

HearingCalendarCandidateDescriptor candidate(const char *identifier, std::optional<HearingCalendarColor> color, bool writable)
{
    return {.identifier = QString::fromUtf8(identifier), .color = color, .allowsContentModifications = writable};
}

struct SelectionRow {
    const char *name;
    QList<HearingCalendarCandidateDescriptor> candidates;
    std::optional<QString> remembered;
    // Absent means the colours are taken from the candidates. A present but empty list means no
    // colour is in use, which is a different case.
    std::optional<QList<HearingCalendarColor>> existingColors;
    HearingCalendarSelectionDecision expected;
};

void PrintTo(const SelectionRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// A lone writable candidate is taken even if another identifier is remembered. Among several, only
// a remembered and writable one is reused; otherwise a new calendar is created. Read-only
// candidates still count as colours in use: a lone red one leads to blue, and red with blue leads
// to the green-like third colour. An explicit empty list overrides those colours, so the last row
// gets red again.
const SelectionRow selectionRows[] = {
    {.name = "noCandidateCreatesFirstPaletteColour",
     .candidates = {},
     .remembered = std::nullopt,
     .existingColors = std::nullopt,
     .expected = HearingCalendarSelectionDecision::create(red)},
    {.name = "loneWritableIsAdoptedWhateverIsRemembered",
     .candidates = {candidate("a", blue, true)},
     .remembered = QStringLiteral("other"),
     .existingColors = std::nullopt,
     .expected = HearingCalendarSelectionDecision::reuse(QStringLiteral("a"))},
    {.name = "loneReadOnlyLeadsToANewCalendarEvenWhenRemembered",
     .candidates = {candidate("a", red, false)},
     .remembered = QStringLiteral("a"),
     .existingColors = std::nullopt,
     .expected = HearingCalendarSelectionDecision::create(blue)},
    {.name = "rememberedWritableAmongSeveralIsReused",
     .candidates = {candidate("a", red, true), candidate("b", blue, true)},
     .remembered = QStringLiteral("b"),
     .existingColors = std::nullopt,
     .expected = HearingCalendarSelectionDecision::reuse(QStringLiteral("b"))},
    {.name = "rememberedReadOnlyAmongSeveralIsNotReused",
     .candidates = {candidate("a", red, true), candidate("b", blue, false)},
     .remembered = QStringLiteral("b"),
     .existingColors = std::nullopt,
     .expected = HearingCalendarSelectionDecision::create(HearingCalendarColor {0.31, 0.67, 0.13, 1})},
    {.name = "givenColoursWinOverTheCandidates",
     .candidates = {candidate("a", red, true), candidate("b", blue, true)},
     .remembered = std::nullopt,
     .existingColors = QList<HearingCalendarColor> {},
     .expected = HearingCalendarSelectionDecision::create(red)},
};

class SelectionDecisionTest : public testing::TestWithParam<SelectionRow> {};

TEST_P(SelectionDecisionTest, MatchesTable)
{
    const SelectionRow &row = GetParam();
    EXPECT_EQ(HearingCalendarSelectionDecision::make(row.candidates, row.remembered, row.existingColors), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SelectionDecisionTest, testing::ValuesIn(selectionRows),
                         [](const testing::TestParamInfo<SelectionRow> &info) { return info.param.name; });

TEST(HearingCalendarColorTest, MostDistinctTakesTheFarthestAndTheEarliestOnTies)
{
    const QList<HearingCalendarColor> &palette = HearingCalendarColor::palette();
    ASSERT_EQ(palette.size(), 12);
    // With nothing to keep away from, all entries are equally good and the first is taken.
    EXPECT_EQ(HearingCalendarColor::mostDistinct({}), palette.at(0));
    EXPECT_EQ(HearingCalendarColor::mostDistinct({red, blue}), palette.at(8));
    // Every entry at the same distance: the first one wins.
    EXPECT_EQ(HearingCalendarColor::mostDistinct(palette), palette.at(0));
    EXPECT_EQ(HearingCalendarColor::mostDistinct({palette.at(0), palette.at(8)}), palette.at(1));
}

TEST(HearingCalendarColorTest, MatchingIgnoresAlphaAndIsStrictlyBelowTheThreshold)
{
    EXPECT_TRUE(red.matches(HearingCalendarColor {0.88, 0.22, 0.27, 0.2}));
    // The tolerance is 0.1 for a difference in one channel: 0.0999 still matches and 0.1001 does
    // not.
    EXPECT_TRUE(red.matches(HearingCalendarColor {0.88 + 0.0999, 0.22, 0.27, 1}));
    EXPECT_FALSE(red.matches(HearingCalendarColor {0.88 - 0.1001, 0.22, 0.27, 1}));
    EXPECT_FALSE(HearingCalendarColor::fromColor(std::nullopt));
    // A default-constructed QColor is invalid and must give no colour, just like an absent one.
    EXPECT_FALSE(HearingCalendarColor::fromColor(QColor()));
    // Hex channels are whole steps of 1/255, so E0 is 224 / 255, about 0.878 and not exactly 0.88.
    // That is why the comparison uses matches() and not equality.
    const std::optional<HearingCalendarColor> fromHex = HearingCalendarColor::fromColor(QColor(QStringLiteral("#E03845")));
    ASSERT_TRUE(fromHex);
    EXPECT_TRUE(fromHex->matches(red));
}

} // namespace
