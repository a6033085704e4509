/*
 * Checks the rules that decide which hearings the calendar page lists, which one is selected and
 * whether the history is open. Four tasks around a fixed "now" are built for each row, and a
 * search text filters them through make. The row's selection is then normalised, and that result
 * is the starting point for the selection after a scan. Two separate tests cover a list without
 * hearings and the exact border between upcoming and past.
 */
#include "ui/calendar/HearingCalendarListing.h"

#include "HearingTaskBuilder.h"
#include "common/TestSupport.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Four hearings around "now", named by letter: two upcoming (A nearest), two past (C latest). D's
// message arrived last, so a finished scan selects D.
const QDateTime now = HearingTaskBuilder::beijing(2024, 6, 1, 12);

// Start and arrival are separate because they drive different rules: the start sorts upcoming from
// past, the arrival decides what a finished scan selects.
struct Hearing {
    const char *label;
    const char *caseNumber;
    QDateTime startAt;
    QDateTime receivedAt;
};

// The case numbers are chosen for the searches: 民初1 finds A and B, both upcoming, and 民初2 finds C
// and D, both past.
const Hearing hearings[] = {
    {"A", "（2024）京0105民初11号", HearingTaskBuilder::beijing(2024, 6, 3, 9), HearingTaskBuilder::beijing(2024, 5, 1, 8)},
    {"B", "（2024）京0105民初12号", HearingTaskBuilder::beijing(2024, 6, 10, 9), HearingTaskBuilder::beijing(2024, 5, 2, 8)},
    {"C", "（2024）京0105民初21号", HearingTaskBuilder::beijing(2024, 5, 20, 9), HearingTaskBuilder::beijing(2024, 4, 1, 8)},
    {"D", "（2024）京0105民初22号", HearingTaskBuilder::beijing(2024, 5, 1, 9), HearingTaskBuilder::beijing(2024, 5, 5, 8)},
};

struct SelectionRow {
    const char *name;
    const char *search;
    const char *selected;      // a label, "gone" for an id no hearing has, nullptr for none
    const char *normalized;    // the selection kept or chosen, nullptr for none
    // The history state before the listing is applied; the next field is the state expected after
    // it.
    bool historyWasExpanded;
    bool historyExpanded;
    const char *afterScan;     // the selection after a finished scan, from `normalized`
};

// In hiddenSelectionMovesToLatestPast the search 民初2 hides A and leaves no upcoming hearing, so
// the selection moves to C, as 20 May is later than D's 1 May, and the history opens. The scan
// then picks D, whose message came on 5 May against 1 April for C.
const SelectionRow selectionRows[] = {
    {"firstAppearanceSelectsNearestUpcoming", "", nullptr, "A", false, false, "D"},
    {"listedSelectionStays", "", "B", "B", false, false, "D"},
    {"vanishedSelectionMovesToFirst", "", "gone", "A", false, false, "D"},
    {"hiddenSelectionMovesToLatestPast", "民初2", "A", "C", false, true, "D"},
    {"onlyUpcomingKeepsHistoryFolded", "民初12", "B", "B", false, false, "B"},
    {"clearedSearchKeepsHistoryOpen", "", "C", "C", true, true, "D"},
    {"searchMatchingNothingClearsSelection", "不存在", "A", nullptr, false, false, nullptr},
    // A scan ending while the search hides the latest hearing keeps the visible selection.
    {"scanUnderSearchNeverSelectsHiddenHearing", "民初1", "B", "B", false, false, "B"},
    {"scanUnderSearchShowingLatestSelectsIt", "民初22", nullptr, "D", false, true, "D"},
};

class HearingCalendarListingTest : public testing::TestWithParam<SelectionRow>
{
protected:
    void SetUp() override
    {
        for (const Hearing &hearing : hearings) {
            const DeliveryTask task = HearingTaskBuilder{.caseNumber = QString::fromUtf8(hearing.caseNumber),
                                                         .startAt = hearing.startAt,
                                                         .receivedAt = hearing.receivedAt}
                                          .task();
            // The id is taken from the very task that goes into the list, so a label keeps
            // pointing at the right item however ids are made. first() needs the task to yield at
            // least one item.
            m_tasks.append(task);
            m_ids.insert(QString::fromLatin1(hearing.label),
                         HearingCalendarCaseItem::items(task).first().id());
        }
    }

    // A label that is not in the table is returned as it is, which turns "gone" into an id that no
    // hearing has. A null label means no selection.
    std::optional<QString> idOf(const char *label) const
    {
        if (!label)
            return std::nullopt;
        return m_ids.value(QString::fromLatin1(label), QString::fromLatin1(label));
    }

    QList<DeliveryTask> m_tasks;
    QHash<QString, QString> m_ids;
};

TEST_P(HearingCalendarListingTest, FollowsSelectionAndHistoryRules)
{
    const SelectionRow &row = GetParam();
    const HearingCalendarListing listing = HearingCalendarListing::make(m_tasks, now, QString::fromUtf8(row.search));

    // The search narrows filteredItems but must leave the full list alone, so this is 4 even for
    // the row that finds nothing.
    EXPECT_EQ(listing.allItems.size(), 4);
    EXPECT_EQ(listing.upcomingItems.size() + listing.pastItems.size(), listing.filteredItems.size());
    const std::optional<QString> normalized = listing.normalizedSelection(idOf(row.selected));
    EXPECT_EQ(normalized, idOf(row.normalized));
    // A normalised selection must lead to a listed item, and an empty one to none.
    EXPECT_EQ(listing.selectedItem(normalized).has_value(), row.normalized != nullptr);
    EXPECT_EQ(listing.historyExpanded(row.historyWasExpanded), row.historyExpanded);
    // Starts from the normalised selection, not the row's original one, so a hidden or vanished id
    // is never what a scan falls back on.
    EXPECT_EQ(listing.selectionAfterScan(normalized), idOf(row.afterScan));
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingCalendarListingTest, testing::ValuesIn(selectionRows),
                         [](const testing::TestParamInfo<SelectionRow> &info) { return info.param.name; });

// With no tasks, a search text must neither open the history nor produce a selection.
TEST(HearingCalendarListingEmpty, NoHearingSelectsNothingEvenAfterAScan)
{
    const HearingCalendarListing listing = HearingCalendarListing::make({}, now, QStringLiteral("民初"));
    EXPECT_EQ(listing.normalizedSelection(std::nullopt), std::nullopt);
    EXPECT_EQ(listing.selectionAfterScan(std::nullopt), std::nullopt);
    EXPECT_FALSE(listing.historyExpanded(false));
}

// The border belongs to the upcoming side: a start equal to `now` counts as upcoming, and one
// second less makes it past.
TEST(HearingCalendarListingTime, AHearingStartingNowIsUpcomingAndOneASecondEarlierIsPast)
{
    const QList<DeliveryTask> tasks = {HearingTaskBuilder{.startAt = now, .receivedAt = now}.task(),
                                       HearingTaskBuilder{.startAt = now.addSecs(-1), .receivedAt = now}.task()};
    const HearingCalendarListing listing = HearingCalendarListing::make(tasks, now, {});
    // ASSERT rather than EXPECT, because first() below must not be called on an empty list.
    ASSERT_EQ(listing.upcomingItems.size(), 1);
    ASSERT_EQ(listing.pastItems.size(), 1);
    EXPECT_EQ(listing.upcomingItems.first().startAt, now);
}

} // namespace
