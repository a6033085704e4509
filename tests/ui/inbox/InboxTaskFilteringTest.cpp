/*
 * Checks which tasks an inbox page lists, in what order, and which one stays selected. A fixed
 * list of tasks goes through scopedTasks, which picks the page's tasks, then filteredTasks, which
 * applies the status filter and the search, then visibleTaskIDs, which gives the display order;
 * ensureValidSelection works on those ids. The references are pointers into the task list, so that
 * list must outlive them. Expected results are written as task names joined with commas, which
 * checks content and order together.
 */
#include "common/TestSupport.h"
#include "ui/inbox/InboxTaskFiltering.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTimeZone>

namespace {

// One task per kind the pages tell apart; the store's order is newest first, so the list order here is it.
QList<DeliveryTask> fixtureTasks()
{
    const QDateTime base(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc());
    int minutes = 0;
    const auto task = [&](const char *name, DeliveryTaskStatus status) {
        DeliveryTask made;
        // The id is derived from the name, so building the list again gives the same ids.
        made.id = QUuid::createUuidV5(QUuid(), QByteArray(name));
        made.caseNumber = QString::fromLatin1(name);
        made.courtName = QStringLiteral("上海市黄浦区人民法院");
        made.sender = QStringLiteral("12368");
        made.messageID = 7000 + minutes;
        made.status = status;
        // The counter goes up here, after the message ID was taken: the first task gets 7000 and
        // 08:59, the second 7001 and 08:58. Tasks appended in the order they are made are
        // therefore newest first.
        made.receivedAt = base.addSecs(-60 * ++minutes);
        return made;
    };
    QList<DeliveryTask> tasks;
    tasks.append(task("completedNew", DeliveryTaskStatus::completed));
    DeliveryTask pending = task("pending", DeliveryTaskStatus::pendingReview);
    // The party, the link and the body hold words found nowhere else in the list, so the rows
    // searching for them prove that these fields are not searched.
    pending.partyNames = QStringList {QStringLiteral("李四")};
    pending.originalURL = QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=1");
    pending.messageBody = QStringLiteral("正文王五");
    tasks.append(pending);
    DeliveryTask ready = task("ready", DeliveryTaskStatus::readyToDownload);
    // Without a case number or court, this task can be found by its sender and message ID, and a
    // search for the court leaves it out.
    ready.caseNumber.reset();
    ready.courtName.reset();
    ready.sender = QStringLiteral("+86 10655");
    ready.messageID = 424242;
    tasks.append(ready);
    DeliveryTask downloaded = task("downloaded", DeliveryTaskStatus::downloaded);
    downloaded.documents = {DeliveryDocument {.name = QStringLiteral("传票-张三.pdf")}};
    tasks.append(downloaded);
    DeliveryTask auditPending = task("auditPending", DeliveryTaskStatus::completed);
    // An explicit false puts a completed task on the downloaded page as well. The task
    // completedNew leaves the field at its default and does not appear there.
    auditPending.archiveAuditComplete = false;
    tasks.append(auditPending);
    DeliveryTask audited = task("audited", DeliveryTaskStatus::completed);
    audited.archiveAuditComplete = true;
    tasks.append(audited);
    tasks.append(task("initiallyIgnored", DeliveryTaskStatus::ignored));
    DeliveryTask finallyIgnored = task("finallyIgnored", DeliveryTaskStatus::ignored);
    finallyIgnored.finalIgnoredAt = base;
    tasks.append(finallyIgnored);
    DeliveryTask merged = task("merged", DeliveryTaskStatus::ignored);
    // A merged task is left off both ignored pages; mergedFinal below covers the one that was also
    // finally ignored.
    merged.mergedIntoMessageID = 7002;
    tasks.append(merged);
    DeliveryTask mergedFinal = task("mergedFinal", DeliveryTaskStatus::ignored);
    mergedFinal.mergedIntoMessageID = 7002;
    mergedFinal.finalIgnoredAt = base;
    tasks.append(mergedFinal);
    DeliveryTask pasted = task("pasted", DeliveryTaskStatus::readyToDownload);
    // The minus sign is part of the searchable ID, which is why a search for a hyphen finds this
    // task.
    pasted.messageID = -31;
    pasted.source = DeliveryTaskSource::pastedText;
    tasks.append(pasted);
    return tasks;
}

// Falls back to "ready" because that is the one task in the list without a case number; an id not
// in the list gives a null string.
QString nameOf(const DeliveryTask &task, const QList<DeliveryTask> &tasks)
{
    for (const DeliveryTask &candidate : tasks) {
        if (candidate.id == task.id)
            return candidate.caseNumber.value_or(QStringLiteral("ready"));
    }
    return {};
}

QStringList namesOf(const InboxTaskRefs &refs, const QList<DeliveryTask> &tasks)
{
    QStringList names;
    for (const DeliveryTask *task : refs)
        names.append(nameOf(*task, tasks));
    return names;
}

struct ListRow {
    const char *name;
    InboxScope scope;
    InboxStatusFilter filter;
    const char *search;
    const char *expected; // names in the store's order, comma separated
};

// Search text is trimmed, including the full-width space U+3000, and matched without regard to
// case or to full-width letters. The status filter works on the all page but changes nothing on
// the downloaded and initially ignored pages, as their rows show. The hyphen finds two tasks for
// different reasons: one through a document name, the other through its negative ID.
const ListRow listRows[] = {
    {"allScopeKeepsEverythingNotIgnored", InboxScope::all, InboxStatusFilter::all, "",
     "completedNew,pending,ready,downloaded,auditPending,audited,pasted"},
    {"downloadedScopeAddsAuditPendingCompleted", InboxScope::downloaded, InboxStatusFilter::all, "",
     "downloaded,auditPending"},
    {"archivedScopeKeepsEveryCompleted", InboxScope::archived, InboxStatusFilter::all, "",
     "completedNew,auditPending,audited"},
    {"initiallyIgnoredLeavesMergedOut", InboxScope::initiallyIgnored, InboxStatusFilter::all, "", "initiallyIgnored"},
    {"finallyIgnoredLeavesMergedOut", InboxScope::finallyIgnored, InboxStatusFilter::all, "", "finallyIgnored"},
    {"actionableFilterKeepsReady", InboxScope::all, InboxStatusFilter::actionable, "", "ready,pasted"},
    {"reviewFilterKeepsPendingReview", InboxScope::all, InboxStatusFilter::review, "", "pending"},
    {"downloadedFilter", InboxScope::all, InboxStatusFilter::downloaded, "", "downloaded"},
    {"completedFilter", InboxScope::all, InboxStatusFilter::completed, "", "completedNew,auditPending,audited"},
    {"reviewFilterIgnoredOnDownloadedPage", InboxScope::downloaded, InboxStatusFilter::review, "",
     "downloaded,auditPending"},
    {"completedFilterIgnoredOnIgnoredPage", InboxScope::initiallyIgnored, InboxStatusFilter::completed, "",
     "initiallyIgnored"},
    {"blanksAndLineBreaksAreNoSearch", InboxScope::all, InboxStatusFilter::all, " \n\t\u3000",
     "completedNew,pending,ready,downloaded,auditPending,audited,pasted"},
    {"caseNumberCaseInsensitive", InboxScope::all, InboxStatusFilter::all, "  AUDITED ", "audited"},
    {"caseNumberFullWidthLetters", InboxScope::all, InboxStatusFilter::all, "ａｕｄｉｔｅｄ", "audited"},
    {"courtMatchesAll", InboxScope::archived, InboxStatusFilter::all, "黄浦区", "completedNew,auditPending,audited"},
    {"senderFindsTaskWithoutCaseNumber", InboxScope::all, InboxStatusFilter::all, "10655", "ready"},
    {"digitsFindRowIdentifier", InboxScope::all, InboxStatusFilter::all, "4242", "ready"},
    {"hyphenFindsPastedTasksAndHyphenatedNames", InboxScope::all, InboxStatusFilter::all, "-", "downloaded,pasted"},
    {"documentNameFound", InboxScope::all, InboxStatusFilter::all, "张三", "downloaded"},
    {"searchAndFilterTogether", InboxScope::all, InboxStatusFilter::actionable, "pasted", "pasted"},
    {"partiesAreNotSearched", InboxScope::all, InboxStatusFilter::all, "李四", ""},
    {"linkIsNotSearched", InboxScope::all, InboxStatusFilter::all, "qdbh", ""},
    {"bodyIsNotSearched", InboxScope::all, InboxStatusFilter::all, "王五", ""},
};

class InboxListTest : public testing::TestWithParam<ListRow> {};

TEST_P(InboxListTest, ListsTheScopeFilteredAndSearched)
{
    const ListRow &row = GetParam();
    const QList<DeliveryTask> tasks = fixtureTasks();
    // The scope is passed twice: first to choose the page's tasks, then because it decides whether
    // the status filter counts.
    const InboxTaskRefs filtered =
        filteredTasks(scopedTasks(tasks, row.scope), row.scope, row.filter, QString::fromUtf8(row.search));
    const QString expected = QString::fromUtf8(row.expected);
    EXPECT_EQ(namesOf(filtered, tasks).join(QLatin1Char(',')), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, InboxListTest, testing::ValuesIn(listRows),
                         [](const testing::TestParamInfo<ListRow> &info) { return info.param.name; });

TEST(InboxDisplayOrder, OpenTasksComeBeforeCompletedOnesEachInStoreOrder)
{
    const QList<DeliveryTask> tasks = fixtureTasks();
    const InboxTaskRefs filtered =
        filteredTasks(scopedTasks(tasks, InboxScope::all), InboxScope::all, InboxStatusFilter::all, {});
    // This step moves completed tasks behind the open ones and keeps the store's order within both
    // groups. So completedNew, first in the filtered list, comes fifth, and pasted moves up from
    // last to fourth. A task whose audit is pending still counts as completed.
    const QList<QUuid> visible = visibleTaskIDs(filtered);
    QStringList names;
    for (const QUuid &id : visible) {
        for (const DeliveryTask &task : tasks) {
            if (task.id == id)
                names.append(task.caseNumber.value_or(QStringLiteral("ready")));
        }
    }
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("pending,ready,downloaded,pasted,completedNew,auditPending,audited"));
}

TEST(InboxSelectedTask, IsTheDisplayedTaskOrNone)
{
    const QList<DeliveryTask> tasks = fixtureTasks();
    const InboxTaskRefs archived = scopedTasks(tasks, InboxScope::archived);
    // Compares addresses, so the result must point into tasks itself and not to a copy. The list
    // is const, so indexing it cannot detach its shared data and move the elements.
    EXPECT_EQ(selectedTask(archived, tasks[0].id), &tasks[0]);
    EXPECT_EQ(selectedTask(archived, tasks[1].id), nullptr); // pending review is not on the archived page
    EXPECT_EQ(selectedTask(archived, std::nullopt), nullptr);
}

struct SelectionRow {
    const char *name;
    QList<int> visible; // indexes into the ids below
    std::optional<int> selected;
    InboxSelectionUpkeep expected;
};

const QUuid ids[] = {QUuid::createUuidV5(QUuid(), QByteArray("a")), QUuid::createUuidV5(QUuid(), QByteArray("b")),
                     QUuid::createUuidV5(QUuid(), QByteArray("c"))};

// An empty expected value means that nothing changes, while true with no id means that the
// selection is cleared. With b and c displayed and a selected, the selection moves to b. First
// means first on display: for the order c, a it is c.
const SelectionRow selectionRows[] = {
    {"displayedSelectionIsKept", {0, 1, 2}, 1, {}},
    {"hiddenSelectionMovesToFirstDisplayed", {1, 2}, 0, {true, ids[1]}},
    {"noSelectionTakesFirstDisplayed", {2, 0}, std::nullopt, {true, ids[2]}},
    {"emptyPageClearsSelection", {}, 0, {true, std::nullopt}},
    {"emptyPageWithoutSelectionChangesNothing", {}, std::nullopt, {}},
};

class InboxSelectionUpkeepTest : public testing::TestWithParam<SelectionRow> {};

TEST_P(InboxSelectionUpkeepTest, KeepsMovesOrClears)
{
    const SelectionRow &row = GetParam();
    QList<QUuid> visible;
    for (int index : row.visible)
        visible.append(ids[index]);
    // The optional is tested for presence, so index 0 still counts as a selection.
    const std::optional<QUuid> selected = row.selected ? std::optional<QUuid>(ids[*row.selected]) : std::nullopt;
    EXPECT_EQ(ensureValidSelection(visible, selected), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, InboxSelectionUpkeepTest, testing::ValuesIn(selectionRows),
                         [](const testing::TestParamInfo<SelectionRow> &info) { return info.param.name; });

TEST(InboxSelectionUpkeep, SearchHidingSelectionMovesToFirstOpenTaskNotNewestCompleted)
{
    const QList<DeliveryTask> tasks = fixtureTasks();
    const InboxTaskRefs filtered = filteredTasks(scopedTasks(tasks, InboxScope::all), InboxScope::all,
                                                 InboxStatusFilter::all, QStringLiteral("黄浦区"));
    // The search finds the court's name, which "ready" lacks, so the selected task disappears. The
    // replacement comes from the display order, where open tasks lead.
    const InboxSelectionUpkeep upkeep = ensureValidSelection(visibleTaskIDs(filtered), tasks[2].id); // "ready"
    EXPECT_EQ(upkeep.selection, tasks[1].id); // "pending", although "completedNew" is newer
}

TEST(InboxFiltering, BlanksAloneAreNoSearch)
{
    EXPECT_FALSE(isFiltering(QStringLiteral("  \n"), InboxStatusFilter::all));
    EXPECT_TRUE(isFiltering(QStringLiteral(" a"), InboxStatusFilter::all));
    // A status filter counts as filtering even with no search text.
    EXPECT_TRUE(isFiltering({}, InboxStatusFilter::review));
}

} // namespace
