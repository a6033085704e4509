/*
 * Checks how delivery tasks are turned into the hearing entries shown for a calendar, and how
 * those entries are sorted, searched and picked. Small builders make a summons, a calendar record
 * pointing at it by id, and a task holding both; items() then joins the three. The later tests
 * skip the join and build items directly, since ordering, search and latest() need few fields. The
 * current time is passed in wherever it matters, so results do not depend on when the tests run.
 */
#include "hearing/HearingCalendarCaseItem.h"

#include "common/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Keeps nullptr and a present but blank text apart, since the case number fallback treats them
// differently.
std::optional<QString> optionalText(const char *text)
{
    return text ? std::optional<QString>(utf8(text)) : std::nullopt;
}

const QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));

// Takes a day of one fixed month and a full hour, both in Shanghai time, so at(5, 14) is 14:00 on
// the 5th.
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0), shanghai);
}

// Sets no court name, which lets a test see the task's court stand in for it. The random id means
// two summonses with equal contents still match only their own records.
CourtSummonsInformation summonsWith(const char *caseNumber, std::optional<QDateTime> startAt)
{
    return CourtSummonsInformation{
        .id = QUuid::createUuid(),
        .documentName = utf8("传票.pdf"),
        .caseNumber = optionalText(caseNumber),
        .cause = utf8("民间借贷纠纷"),
        .startAt = startAt,
        .venue = utf8("第一法庭"),
    };
}

// The copied summons id is what ties the record to its summons. The write status is left to the
// caller because it decides whether an item appears at all.
HearingCalendarRecord recordFor(const CourtSummonsInformation &summons, HearingCalendarWriteStatus status)
{
    return HearingCalendarRecord{
        .summonsID = summons.id,
        .documentName = summons.documentName,
        .status = status,
        .detail = utf8("已写入日历"),
        .eventIdentifier = QStringLiteral("event-1"),
        .calendarName = utf8("开庭"),
        .calendarSource = QStringLiteral("iCloud"),
        .processedAt = at(1, 10),
    };
}

// With the default nullptr the task has no case number of its own, so an item can get one only
// from the summons. The records are independent of the summons list, which allows a record whose
// summons is not in the task.
DeliveryTask taskWith(QList<CourtSummonsInformation> summons, QList<HearingCalendarRecord> records,
                      const char *caseNumber = nullptr)
{
    return DeliveryTask{
        .id = QUuid::createUuid(),
        .messageID = -42,
        .receivedAt = at(1, 9),
        .courtName = utf8("北京市朝阳区人民法院"),
        .caseNumber = optionalText(caseNumber),
        .summons = std::move(summons),
        .hearingCalendarRecords = std::move(records),
    };
}

// An item with only what ordering, search and selection look at.
HearingCalendarCaseItem item(const char *caseNumber, QDateTime startAt)
{
    return HearingCalendarCaseItem{.taskID = QUuid::createUuid(), .summonsID = QUuid::createUuid(),
                                   .caseNumber = utf8(caseNumber), .startAt = startAt,
                                   .documentName = utf8("传票.pdf"), .calendarName = utf8("开庭"),
                                   .calendarSource = QStringLiteral("iCloud")};
}

// Reduces items to one readable text each, so an ordering failure prints the sequence and not
// whole items.
QStringList caseNumbers(const QList<HearingCalendarCaseItem> &items)
{
    QStringList numbers;
    for (const HearingCalendarCaseItem &item : items)
        numbers.append(item.caseNumber);
    return numbers;
}
}

// One record in one task, with the fields that decide whether it yields an item. Fields a row
// leaves out become nullptr or false, so a row without expectedCaseNumber expects no item.
struct ItemRow {
    const char *name;
    HearingCalendarWriteStatus status;
    const char *summonsCaseNumber; // nullptr: none
    const char *taskCaseNumber;
    bool hasStart;
    bool summonsListed;
    const char *expectedCaseNumber; // nullptr: no item
};

// Of the five statuses here, created and alreadyExists give an item, provided the summons is
// listed and has a start. The case number is trimmed, so the one with a leading space and a
// trailing newline comes out bare. The task's number stands in only when the summons has none: a
// summons number that is present but empty still wins, and the item is dropped because nothing is
// left to show.
const ItemRow itemRows[] = {
    {.name = "created", .status = HearingCalendarWriteStatus::created, .summonsCaseNumber = "（2024）京0105民初2号",
     .hasStart = true, .summonsListed = true, .expectedCaseNumber = "（2024）京0105民初2号"},
    {.name = "alreadyExists", .status = HearingCalendarWriteStatus::alreadyExists,
     .summonsCaseNumber = " （2024）京0105民初2号\n", .hasStart = true, .summonsListed = true,
     .expectedCaseNumber = "（2024）京0105民初2号"},
    {.name = "needsReview", .status = HearingCalendarWriteStatus::needsReview,
     .summonsCaseNumber = "（2024）京0105民初2号", .hasStart = true, .summonsListed = true},
    {.name = "failed", .status = HearingCalendarWriteStatus::failed, .summonsCaseNumber = "（2024）京0105民初2号",
     .hasStart = true, .summonsListed = true},
    {.name = "permissionRequired", .status = HearingCalendarWriteStatus::permissionRequired,
     .summonsCaseNumber = "（2024）京0105民初2号", .hasStart = true, .summonsListed = true},
    {.name = "summonsGone", .status = HearingCalendarWriteStatus::created, .summonsCaseNumber = "（2024）京0105民初2号",
     .hasStart = true, .summonsListed = false},
    {.name = "noStart", .status = HearingCalendarWriteStatus::created, .summonsCaseNumber = "（2024）京0105民初2号",
     .hasStart = false, .summonsListed = true},
    {.name = "taskCaseNumberStandsIn", .status = HearingCalendarWriteStatus::created,
     .taskCaseNumber = "（2024）京0105民初1号", .hasStart = true, .summonsListed = true,
     .expectedCaseNumber = "（2024）京0105民初1号"},
    {.name = "emptySummonsCaseNumberWins", .status = HearingCalendarWriteStatus::created, .summonsCaseNumber = "",
     .taskCaseNumber = "（2024）京0105民初1号", .hasStart = true, .summonsListed = true},
    {.name = "blankEverywhere", .status = HearingCalendarWriteStatus::created, .taskCaseNumber = " ", .hasStart = true,
     .summonsListed = true},
};

class HearingCalendarCaseItemRowTest : public testing::TestWithParam<ItemRow> {};

TEST_P(HearingCalendarCaseItemRowTest, MatchesTable)
{
    const ItemRow &row = GetParam();
    const CourtSummonsInformation summons =
        summonsWith(row.summonsCaseNumber, row.hasStart ? std::optional<QDateTime>(at(5, 14)) : std::nullopt);
    // The record is made from the summons even when the summons is not listed, which gives the
    // summonsGone row a record whose id matches nothing. Both branches of the conditional need the
    // same list type, hence the spelled-out empty list.
    const DeliveryTask task = taskWith(row.summonsListed ? QList{summons} : QList<CourtSummonsInformation>{},
                                       {recordFor(summons, row.status)}, row.taskCaseNumber);
    const QList<HearingCalendarCaseItem> items = HearingCalendarCaseItem::items(task);
    if (!row.expectedCaseNumber) {
        EXPECT_TRUE(items.isEmpty());
        return;
    }
    // Fatal on purpose: with a wrong size the test stops here instead of indexing an element that
    // may not exist.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].caseNumber, utf8(row.expectedCaseNumber));
    EXPECT_EQ(items[0].status, row.status);
}

// Row names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HearingCalendarCaseItemRowTest, testing::ValuesIn(itemRows),
                         [](const testing::TestParamInfo<ItemRow> &info) { return info.param.name; });

// Covers the full join: the message fields come from the task, the hearing details from the
// summons, and the status, its detail and the processing time from the record.
TEST(HearingCalendarCaseItemTest, ItemJoinsRecordSummonsAndTask)
{
    CourtSummonsInformation written = summonsWith("（2024）京0105民初2号", at(5, 14));
    CourtSummonsInformation found = summonsWith("（2024）京0105民初3号", at(6, 9));
    // A court named by the summons takes precedence over the task's court; the other summons keeps
    // none to show the fallback.
    found.courtName = utf8("北京互联网法院");
    HearingCalendarRecord foundRecord = recordFor(found, HearingCalendarWriteStatus::alreadyExists);
    // With the calendar name and source cleared, the item is still expected to carry 开庭 and iCloud
    // as defaults. The event identifier has no such default, so expectedFound leaves it unset.
    foundRecord.calendarName.reset();
    foundRecord.calendarSource.reset();
    foundRecord.eventIdentifier.reset();
    // Records, not summonses, give the order.
    const DeliveryTask task = taskWith({written, found}, {foundRecord, recordFor(written, HearingCalendarWriteStatus::created)});

    const QList<HearingCalendarCaseItem> items = HearingCalendarCaseItem::items(task);
    ASSERT_EQ(items.size(), 2);
    const HearingCalendarCaseItem expectedFound{
        .taskID = task.id,
        .summonsID = found.id,
        .messageID = -42,
        .receivedAt = at(1, 9),
        .caseNumber = utf8("（2024）京0105民初3号"),
        .courtName = utf8("北京互联网法院"),
        .cause = utf8("民间借贷纠纷"),
        .startAt = at(6, 9),
        .venue = utf8("第一法庭"),
        .documentName = utf8("传票.pdf"),
        .status = HearingCalendarWriteStatus::alreadyExists,
        .statusDetail = utf8("已写入日历"),
        .calendarName = utf8("开庭"),
        .calendarSource = QStringLiteral("iCloud"),
        .processedAt = at(1, 10),
    };
    EXPECT_EQ(items[0], expectedFound);
    EXPECT_EQ(items[1].summonsID, written.id);
    EXPECT_EQ(items[1].courtName, utf8("北京市朝阳区人民法院")); // the task's, when the summons names no court
    EXPECT_EQ(items[1].eventIdentifier, QStringLiteral("event-1"));

    const QString id = items[0].id();
    // Two 36-character UUIDs without braces and one hyphen make 36 + 1 + 36 = 73. The task id
    // comes first, and both are upper case.
    EXPECT_EQ(id.size(), 73);
    EXPECT_EQ(id, task.id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-')
                      + found.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(id, id.toUpper());
}

TEST(HearingCalendarCaseItemTest, TasksWithoutSummonsOrRecordsGiveNothing)
{
    // Here the two lists are absent rather than empty, which items() has to accept both for a
    // single task and in the overload taking a list of tasks and a time.
    DeliveryTask task = taskWith({}, {});
    task.summons.reset();
    task.hearingCalendarRecords.reset();
    EXPECT_TRUE(HearingCalendarCaseItem::items(task).isEmpty());
    EXPECT_TRUE(HearingCalendarCaseItem::items(QList<DeliveryTask>{task}, at(1, 10)).isEmpty());
}

TEST(HearingCalendarCaseItemTest, UpcomingFirstSoonestFirstThenPastLatestFirst)
{
    // A hearing starting exactly now counts as upcoming and therefore leads. The upcoming ones
    // follow in rising order, 09:00 before 14:00 tomorrow, and then the past ones in falling
    // order, yesterday before a week ago.
    const QDateTime now = at(10, 10);
    const QList<HearingCalendarCaseItem> items = {
        item("week ago", at(3, 10)), item("yesterday 09", at(9, 9)), item("tomorrow 14", at(11, 14)),
        item("now", now), item("tomorrow 09", at(11, 9)),
    };
    QList<HearingCalendarCaseItem> sorted = items;
    // The comparison must use one fixed time throughout the sort; if now moved on between calls,
    // an item could switch from upcoming to past and the order would become inconsistent.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto &first, const auto &second) {
        return HearingCalendarCaseItem::precedes(first, second, now);
    });
    EXPECT_EQ(caseNumbers(sorted), (QStringList{QStringLiteral("now"), QStringLiteral("tomorrow 09"),
                                                QStringLiteral("tomorrow 14"), QStringLiteral("yesterday 09"),
                                                QStringLiteral("week ago")}));
}

TEST(HearingCalendarCaseItemTest, SameStartOrdersCaseNumbersByValue)
{
    const QDateTime now = at(10, 10);
    // Compared as plain text, 10号 would sort before 2号 because 1 is less than 2. The numbers
    // inside the case number must be compared by value, giving 2 before 10.
    const HearingCalendarCaseItem second = item("（2024）京0105民初2号", at(11, 9));
    const HearingCalendarCaseItem tenth = item("（2024）京0105民初10号", at(11, 9));
    EXPECT_TRUE(HearingCalendarCaseItem::precedes(second, tenth, now));
    EXPECT_FALSE(HearingCalendarCaseItem::precedes(tenth, second, now));
    // An item must not precede itself, because std::stable_sort requires a strict weak ordering.
    EXPECT_FALSE(HearingCalendarCaseItem::precedes(second, second, now));
}

TEST(HearingCalendarCaseItemTest, ItemsOfAllTasksAreSortedForDisplay)
{
    // The past hearing sits in the first task, so the expected result appears only if the items of
    // all tasks are sorted together and not just appended task by task.
    const CourtSummonsInformation past = summonsWith("（2024）京0105民初1号", at(2, 9));
    const CourtSummonsInformation upcoming = summonsWith("（2024）京0105民初2号", at(20, 9));
    const QList<DeliveryTask> tasks = {
        taskWith({past}, {recordFor(past, HearingCalendarWriteStatus::created)}),
        taskWith({upcoming}, {recordFor(upcoming, HearingCalendarWriteStatus::created)}),
    };
    EXPECT_EQ(caseNumbers(HearingCalendarCaseItem::items(tasks, at(10, 10))),
              (QStringList{utf8("（2024）京0105民初2号"), utf8("（2024）京0105民初1号")}));
}

TEST(HearingCalendarCaseItemTest, SearchIgnoresCaseAndSurroundingBlanks)
{
    HearingCalendarCaseItem chaoyang = item("（2024）京0105民初1号", at(5, 9));
    chaoyang.courtName = utf8("北京市朝阳区人民法院");
    HearingCalendarCaseItem other = item("（2024）沪0101民初2号", at(5, 9));
    // Replacing the iCloud source that item() sets leaves just one item for the icloud search to
    // find.
    other.calendarSource = utf8("本地");
    const QList<HearingCalendarCaseItem> items = {chaoyang, other};

    EXPECT_EQ(HearingCalendarCaseItem::filter(items, utf8(" 朝阳 ")), QList{chaoyang});
    EXPECT_EQ(HearingCalendarCaseItem::filter(items, QStringLiteral("icloud")), QList{chaoyang});
    EXPECT_EQ(HearingCalendarCaseItem::filter(items, utf8("民初")), items);
    // Half-width parentheses in the query must match the full-width ones in the stored case
    // number.
    EXPECT_EQ(HearingCalendarCaseItem::filter(items, utf8("(2024)京0105民初1号")), QList{chaoyang});
    // A query of nothing but blanks, the ideographic space U+3000 included, filters nothing out
    // and keeps the order.
    EXPECT_EQ(HearingCalendarCaseItem::filter(items, utf8(" \u3000\n")), items);
    EXPECT_TRUE(HearingCalendarCaseItem::filter(items, utf8("海淀")).isEmpty());
}

TEST(HearingCalendarCaseItemTest, LatestFollowsMessageTimeThenRecordThenStart)
{
    EXPECT_EQ(HearingCalendarCaseItem::latest({}), std::nullopt);

    HearingCalendarCaseItem olderMessage = item("a", at(30, 9)); // the later hearing does not matter
    olderMessage.receivedAt = at(1, 9);
    HearingCalendarCaseItem newerMessage = item("b", at(2, 9));
    newerMessage.receivedAt = at(1, 12);
    EXPECT_EQ(HearingCalendarCaseItem::latest({olderMessage, newerMessage}), newerMessage);

    // From here on the items are copies of newerMessage, so they tie on message time and a single
    // later key differs. The changed case number only makes them distinguishable in the
    // comparison.
    HearingCalendarCaseItem laterRecord = newerMessage;
    laterRecord.caseNumber = QStringLiteral("c");
    laterRecord.processedAt = at(3, 9);
    EXPECT_EQ(HearingCalendarCaseItem::latest({laterRecord, newerMessage}), laterRecord);

    HearingCalendarCaseItem laterStart = newerMessage;
    laterStart.caseNumber = QStringLiteral("d");
    laterStart.startAt = at(4, 9);
    EXPECT_EQ(HearingCalendarCaseItem::latest({newerMessage, laterStart}), laterStart);

    // When message time, processing time and start all tie, the item that comes first in the list
    // is kept.
    HearingCalendarCaseItem tie = newerMessage;
    tie.caseNumber = QStringLiteral("e");
    EXPECT_EQ(HearingCalendarCaseItem::latest({newerMessage, tie}), newerMessage);
}
