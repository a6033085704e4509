/*
 * Checks that a switch plan built from pages of rows equals the plan built from the whole file at
 * once. Small helpers make rows and tasks measured in seconds from one shared instant. Each table
 * entry is planned once directly from the sorted rows, then again through a planner that is
 * created with the tasks, fed shuffled pages and asked for its plan last. A separate test covers
 * the case where the planner must decline because the task list grew after it was created.
 */
#include "intake/MessagesDatabaseSwitchPlanner.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Must stay above the table below: the table's entries call the helpers while static objects are
// set up, and those add their seconds to this value.
const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// A row that parses as no court message, so every task without a case number agrees with it: which
// row a task takes then rests on the order the rows are offered in.
RawMessageRecord row(qint64 rowID, int second, qint64 date)
{
    return RawMessageRecord{.messageID = rowID,
                            .receivedAt = start.addSecs(second),
                            .sender = QStringLiteral("12368"),
                            .text = QStringLiteral("短信 %1").arg(rowID),
                            .databaseDate = date};
}

// Pads the number to 12 decimal digits, so task 1 gets an ID ending in 000000000001 and different
// numbers give different IDs.
DeliveryTask task(int number, int second, qint64 oldRowID)
{
    return DeliveryTask{.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(number, 12, 10, QLatin1Char('0'))),
                        .messageID = oldRowID,
                        .receivedAt = start.addSecs(second)};
}

// Swaps the arguments of readsBefore, which turns its order around. The list is taken by value, so
// the table entry keeps its own order.
QList<RawMessageRecord> newestFirst(QList<RawMessageRecord> rows)
{
    std::sort(rows.begin(), rows.end(), [](const RawMessageRecord &first, const RawMessageRecord &second) {
        return MessagesDatabaseSwitch::readsBefore(second, first);
    });
    return rows;
}

std::optional<MessagesDatabaseSwitch::Plan> planInPages(const QList<DeliveryTask> &tasks, QList<RawMessageRecord> rows,
                                                        qsizetype pageSize, quint32 seed)
{
    QRandomGenerator random(seed);
    std::shuffle(rows.begin(), rows.end(), random);
    MessagesDatabaseSwitchPlanner planner(tasks);
    // The last page may be shorter, and with no rows at all take is not called before the plan is
    // asked for.
    for (qsizetype first = 0; first < rows.size(); first += pageSize)
        planner.take(rows.mid(first, pageSize));
    return planner.plan(tasks);
}

struct PlannerRow {
    const char *name;
    QList<DeliveryTask> tasks;
    QList<RawMessageRecord> rows;
};

void PrintTo(const PlannerRow &row, std::ostream *out)
{
    *out << row.name;
}

PlannerRow randomRow()
{
    QRandomGenerator random(43);
    PlannerRow result{"many rows, tasks in shared seconds", {}, {}};
    // Adding 0, 1000 or 2000 to an index up to 400 keeps the row IDs unique, while 400 rows over
    // 50 dates must contain ties.
    for (int index = 1; index <= 400; ++index)
        result.rows.append(row(index + int(random.bounded(3)) * 1000, int(random.bounded(120)), random.bounded(50)));
    // Every fifth task has no message; the others point at IDs from 9001 up, which no row here
    // has.
    for (int number = 1; number <= 40; ++number)
        result.tasks.append(task(number, int(random.bounded(130)), number % 5 == 0 ? 0 : 9000 + number));
    return result;
}

const PlannerRow plannerRows[] = {
    {"two rows in a task's second: the newer is taken",
     {task(1, 10, 501)},
     {row(1, 5, 100), row(2, 10, 200), row(3, 10, 300), row(4, 20, 400)}},
    {"a task whose message is gone; unknown rows before and after the known one",
     {task(1, 10, 501), task(2, 30, 502)},
     {row(7, 1, 100), row(8, 10, 200), row(9, 40, 300)}},
    {"every row known: the cursor stands at the newest",
     {task(1, 10, 501), task(2, 20, 502)},
     {row(3, 10, 100), row(4, 20, 200)}},
    {"dates tie: the row ID orders", {task(1, 10, 501)}, {row(9, 3, 100), row(5, 10, 100), row(6, 4, 100), row(2, 8, 100)}},
    {"a row numbered 0 beside a task without a message", {task(1, 10, 0)}, {row(0, 2, 50), row(4, 3, 60), row(5, 4, 70)}},
    {"an empty file", {task(1, 10, 501)}, {}},
    {"no tasks", {}, {row(1, 1, 10), row(2, 2, 20)}},
    randomRow(),
};

class PlannerTableTest : public testing::TestWithParam<PlannerRow>
{
};

// Read in pages of any size and in any order, the kept rows give the plan the whole file gives.
TEST_P(PlannerTableTest, PagesInAnyOrderGiveThePlanOfTheWholeFile)
{
    const PlannerRow &row = GetParam();
    const MessagesDatabaseSwitch::Plan whole = MessagesDatabaseSwitch::plan(row.tasks, newestFirst(row.rows));
    // A page of 1000 holds the largest entry, 400 rows, in one piece.
    for (const qsizetype pageSize : {qsizetype(1), qsizetype(3), qsizetype(1000)}) {
        for (const quint32 seed : {1u, 2u, 3u})
            EXPECT_EQ(planInPages(row.tasks, row.rows, pageSize, seed), whole) << row.name << " pages of " << pageSize;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlannerTableTest, testing::ValuesIn(plannerRows),
                         [](const testing::TestParamInfo<PlannerRow> &info) { return std::to_string(info.index); });

// A task that came while the file was read may need rows that were not kept: the planner says so.
TEST(MessagesDatabaseSwitchPlannerTest, ATaskFromASecondNotKeptAsksForTheWholeFile)
{
    const QList<DeliveryTask> before = {task(1, 10, 501)};
    MessagesDatabaseSwitchPlanner planner(before);
    planner.take({row(1, 10, 100), row(2, 20, 200), row(3, 30, 300)});
    EXPECT_TRUE(planner.plan(before).has_value());
    // The planner was built knowing only second 10, so the new task in second 20 must yield no
    // plan, although row 2 was offered.
    EXPECT_EQ(planner.plan(before + QList<DeliveryTask>{task(2, 20, 502)}), std::nullopt);
}

} // namespace
