/*
 * Checks that refreshing a hearing list changes only the rows that differ, so a view can keep its
 * place. Each table row sets one list, refreshes it to another and counts the rows that the
 * model's signals report as inserted or removed, or a reset where the order changed. Afterwards
 * the contents, header, selection and last row must fit the new list.
 */
#include "ui/calendar/HearingScheduleModel.h"

#include "HearingTaskBuilder.h"
#include "common/TestSupport.h"

#include <QSignalSpy>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Hearings A to E; a row names the list before and after a refresh by their letters.
struct RefreshRow {
    const char *name;
    const char *before;
    const char *after;
    int insertedRows;
    int removedRows;
    bool resets;
};

// For "addedAndGone", ABD becomes BCDE: A goes, C and E come, and B and D stay in order, hence 2
// inserted and 1 removed. In "reordered" the same hearings change places, which is expected as a
// reset with no row signals. D is in each list, because the test selects it.
const RefreshRow refreshRows[] = {
    {"unchanged", "ABCD", "ABCD", 0, 0, false},
    {"oneAddedInTheMiddle", "ABD", "ABCD", 1, 0, false},
    {"twoAddedTogether", "AD", "ABCD", 2, 0, false},
    {"oneGone", "ABCD", "ACD", 0, 1, false},
    {"addedAndGone", "ABD", "BCDE", 2, 1, false},
    {"reordered", "ABCD", "BACD", 0, 0, true},
};

class HearingScheduleModelTest : public testing::TestWithParam<RefreshRow>
{
protected:
    void SetUp() override
    {
        for (char letter = 'A'; letter <= 'E'; ++letter) {
            const DeliveryTask task = HearingTaskBuilder{.caseNumber = QString(QLatin1Char(letter)),
                                                         .startAt = HearingTaskBuilder::beijing(2024, 3, 5, 9)}
                                          .task();
            // Each item is built once and reused in both lists. The builder makes new ids on every
            // call, so a letter built twice would look like a different hearing and no row could
            // stay in place.
            m_items.insert(letter, HearingCalendarCaseItem::items(task).first());
        }
    }

    QList<HearingCalendarCaseItem> itemsOf(const char *letters) const
    {
        QList<HearingCalendarCaseItem> items;
        for (const char *letter = letters; *letter; ++letter)
            items.append(m_items.value(*letter));
        return items;
    }

    QHash<char, HearingCalendarCaseItem> m_items;
};

TEST_P(HearingScheduleModelTest, RefreshKeepsRowsInPlace)
{
    const RefreshRow &row = GetParam();
    HearingScheduleModel model(false);
    model.setHeaderTitle(QStringLiteral("即将开庭"));
    model.setItems(itemsOf(row.before));
    model.setSelectedID(m_items.value('D').id());

    // The spies are attached after the first setItems, so they see the refresh alone.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setItems(itemsOf(row.after));

    int insertedRows = 0;
    // The arguments are parent, first and last row, with last included. In "twoAddedTogether" the
    // header is row 0 and A row 1, so B and C arrive as 2 to 3, which gives 3 - 2 + 1 = 2; two
    // signals of one row each would add up to the same.
    for (const QList<QVariant> &signal : inserted)
        insertedRows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
    int removedRows = 0;
    for (const QList<QVariant> &signal : removed)
        removedRows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
    EXPECT_EQ(insertedRows, row.insertedRows);
    EXPECT_EQ(removedRows, row.removedRows);
    EXPECT_EQ(reset.size(), row.resets ? 1 : 0);
    EXPECT_EQ(model.items(), itemsOf(row.after));
    // The extra row is the header, present because a title was set.
    EXPECT_EQ(model.rowCount(), int(std::strlen(row.after)) + 1);
    // The header stays on top; the selection and the last row's missing divider follow the ids.
    EXPECT_TRUE(model.index(0).data(HearingScheduleModel::isHeaderRole).toBool());
    const QModelIndex selected = model.indexOfItem(m_items.value('D').id());
    EXPECT_TRUE(selected.data(HearingScheduleModel::isSelectedRole).toBool());
    EXPECT_TRUE(model.index(model.rowCount() - 1).data(HearingScheduleModel::isLastRole).toBool());
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingScheduleModelTest, testing::ValuesIn(refreshRows),
                         [](const testing::TestParamInfo<RefreshRow> &info) { return info.param.name; });

} // namespace
