/*
 * Fixes the rules that decide what the review queue shows and what its buttons do, by calling them
 * as plain functions on hand-built tasks and inputs. The tests go from search and sorting through
 * the main button, row texts and toolbar to the messages after a scan, a batch archive or a closed
 * sheet. Where a choice depends on several flags, a table lists the combinations, with rows in
 * which two conditions compete to show which one wins. Times are built in UTC and shown in
 * Shanghai time, eight hours later.
 */
#include "common/TestSupport.h"
#include "ui/review/ReviewQueueRules.h"

#include <gtest/gtest.h>

namespace {

using namespace ReviewQueueRules;

// The minute must lie between 0 and 59, as QTime is invalid otherwise. It is the one part that
// varies, so it alone decides the sort order.
QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 5, 6), QTime(9, minute), QTimeZone::utc());
}

// Each call draws a new id, so two tasks with the same minute can still be told apart in the
// sorting test.
DeliveryTask waiting(int minute, qint64 messageID = 100)
{
    return {.id = QUuid::createUuid(),
            .messageID = messageID,
            .receivedAt = at(minute),
            .courtName = QStringLiteral("上海市黄浦区人民法院"),
            .caseNumber = QStringLiteral("(2024)沪0101民初100号"),
            .partyNames = QStringList {QStringLiteral("张三"), QStringLiteral("Acme Trading")},
            .reviewReason = QStringLiteral("目录中有两个同名案件")};
}

struct SearchRow {
    const char *name;
    const char *query;
    bool matches;
};

// The searched task is waiting(0, -42), so the message id is matched as decimal text with its
// sign. Full-width digits and brackets find their ordinary forms: "（２０２４）沪0101" matches
// "(2024)沪0101". The second party is found as well as the first, and an empty query lets the task
// through.
const SearchRow searchRows[] = {
    {"emptyQuery", "", true},
    {"caseNumber", "民初100", true},
    {"caseNumberFullWidth", "（２０２４）沪0101", true},
    {"secondPartyName", "Acme", true},
    {"partyNameIgnoresCase", "acme trading", true},
    {"court", "黄浦区", true},
    {"reviewReason", "同名案件", true},
    {"negativeMessageID", "-42", true},
    {"noMatch", "杭州", false},
};

class MatchesSearchTest : public testing::TestWithParam<SearchRow> {};

TEST_P(MatchesSearchTest, MatchesTable)
{
    const SearchRow &row = GetParam();
    EXPECT_EQ(matchesSearch(waiting(0, -42), QString::fromUtf8(row.query)), row.matches);
}

INSTANTIATE_TEST_SUITE_P(Rows, MatchesSearchTest, testing::ValuesIn(searchRows),
                         [](const testing::TestParamInfo<SearchRow> &info) { return info.param.name; });

TEST(ReviewQueueRulesTest, AbsentFieldsCountAsEmptyText)
{
    // With just a message id set, the missing texts must neither match nor break the search, and
    // the id must still be found.
    const DeliveryTask bare {.messageID = 7};
    EXPECT_FALSE(matchesSearch(bare, QStringLiteral("法院")));
    EXPECT_TRUE(matchesSearch(bare, QStringLiteral("7")));
}

// Keeps the order of the tasks, so comparing the lists checks both which tasks are visible and how
// they are sorted.
QList<QUuid> idsOf(const QList<DeliveryTask> &tasks)
{
    QList<QUuid> ids;
    for (const DeliveryTask &task : tasks)
        ids.append(task.id);
    return ids;
}

TEST(ReviewQueueRulesTest, VisibleTasksFilterThenSortStably)
{
    DeliveryTask late = waiting(30);
    // These two share a receipt time, so their order in the store is the only thing that can rank
    // them.
    DeliveryTask tiedFirst = waiting(10);
    DeliveryTask tiedSecond = waiting(10);
    DeliveryTask early = waiting(0);
    // The other court name makes this the single task that a search for 杭州 can find.
    early.courtName = QStringLiteral("杭州互联网法院");
    const QList<DeliveryTask> storeOrder {late, tiedFirst, tiedSecond, early};

    EXPECT_EQ(idsOf(visibleTasks(storeOrder, QString(), ReviewSortOrder::newest)),
              (QList<QUuid> {late.id, tiedFirst.id, tiedSecond.id, early.id}));
    // The tied pair stays in store order here too, so oldest first is not simply the newest first
    // list reversed.
    EXPECT_EQ(idsOf(visibleTasks(storeOrder, QString(), ReviewSortOrder::oldest)),
              (QList<QUuid> {early.id, tiedFirst.id, tiedSecond.id, late.id}));
    // Blanks, line breaks and tabs around the query are trimmed before matching.
    EXPECT_EQ(idsOf(visibleTasks(storeOrder, QStringLiteral(" \n杭州\t"), ReviewSortOrder::newest)),
              (QList<QUuid> {early.id}));
    // A query of nothing but white space becomes empty after trimming and so hides none of the
    // four tasks.
    EXPECT_EQ(visibleTasks(storeOrder, QStringLiteral("  \n "), ReviewSortOrder::oldest).size(), 4);
}

TEST(ReviewQueueRulesTest, SortOrdersHaveTheirLabels)
{
    EXPECT_EQ(sortOrderLabel(ReviewSortOrder::newest), QStringLiteral("最新优先"));
    EXPECT_EQ(sortOrderLabel(ReviewSortOrder::oldest), QStringLiteral("最早优先"));
    // The raw value is a plain identifier, separate from the label shown to the user.
    EXPECT_EQ(rawValue(ReviewSortOrder::oldest), QStringLiteral("oldest"));
}

struct PrimaryRow {
    const char *name;
    PrimaryInput input;
    const char *title;
    const char *symbol;
    NextStep step;
};

// The conditions are tried in a fixed order. A manual review lock comes first, even without a
// document source; then a missing source asks for the message; then a possible download wins, even
// over three candidates. After that the step is always a rematch and just the title varies: two
// candidates ask for a choice, one candidate without party names asks for the names, and a task
// with names and no candidates is matched again. A document title changes the download's wording
// but does not by itself make a download possible.
const PrimaryRow primaryRows[] = {
    {"lockedWithoutSourceResumesFirst", {.manualReviewLocked = true}, "继续处理", "play.fill", NextStep::rematch},
    {"lockedWithSource", {.manualReviewLocked = true, .hasDocumentSource = true, .hasPartyNames = true}, "继续处理",
     "play.fill", NextStep::rematch},
    {"noSourceSupplementsMessage", {.hasPartyNames = true}, "补充短信", "doc.on.clipboard",
     NextStep::openSupplementSheet},
    {"bodyOnlyNoticeRendersPDF", {.hasDocumentSource = true, .hasMessageDocumentTitle = true, .canDownload = true},
     "生成短信 PDF", "person.text.rectangle", NextStep::download},
    {"linkDownloads", {.hasDocumentSource = true, .canDownload = true, .candidateCount = 3}, "下载文书",
     "person.text.rectangle", NextStep::download},
    {"titleWithoutDownloadRematches",
     {.hasDocumentSource = true, .hasMessageDocumentTitle = true, .candidateCount = 2, .hasPartyNames = true},
     "选择案件", "person.text.rectangle", NextStep::rematch},
    {"oneCandidateWithoutPartiesAsksForParties", {.hasDocumentSource = true, .candidateCount = 1},
     "补充当事人", "person.text.rectangle", NextStep::rematch},
    {"otherwiseRematches", {.hasDocumentSource = true, .hasPartyNames = true}, "重新匹配", "person.text.rectangle",
     NextStep::rematch},
};

class PrimaryActionTest : public testing::TestWithParam<PrimaryRow> {};

TEST_P(PrimaryActionTest, MatchesTable)
{
    const PrimaryRow &row = GetParam();
    const PrimaryLabel expected {QString::fromUtf8(row.title), QString::fromUtf8(row.symbol)};
    EXPECT_EQ(primaryLabel(row.input).title, expected.title);
    EXPECT_EQ(primaryLabel(row.input).symbol, expected.symbol);
    // The step needs three of the input's fields. Candidates, names and the title influence the
    // label alone, so label and step must agree for the same row.
    EXPECT_EQ(nextStep(row.input.manualReviewLocked, row.input.hasDocumentSource, row.input.canDownload), row.step);
}

INSTANTIATE_TEST_SUITE_P(Rows, PrimaryActionTest, testing::ValuesIn(primaryRows),
                         [](const testing::TestParamInfo<PrimaryRow> &info) { return info.param.name; });

TEST(ReviewQueueRulesTest, RowTextsUsePlaceholdersForMissingFields)
{
    const QTimeZone shanghai("Asia/Shanghai");
    // The empty list of names is set explicitly: it must leave out the parties line, not produce
    // one with nothing after the colon. The time 09:04 UTC becomes 17:04 in Shanghai, shown as
    // 下午5:04.
    const RowTexts bare = rowTexts(DeliveryTask {.receivedAt = at(4), .partyNames = QStringList {}}, shanghai);
    EXPECT_EQ(bare.caseNumber, QStringLiteral("短信中未识别到案号"));
    EXPECT_EQ(bare.courtName, QStringLiteral("法院待确认"));
    EXPECT_EQ(bare.reason, QStringLiteral("没有形成唯一、可靠的案件关联"));
    EXPECT_FALSE(bare.parties);
    EXPECT_EQ(bare.receivedAt, QStringLiteral("2024年5月6日 下午5:04"));

    const RowTexts full = rowTexts(waiting(0), shanghai);
    EXPECT_EQ(full.parties, QStringLiteral("当事人：张三、Acme Trading"));
    EXPECT_EQ(full.reason, QStringLiteral("目录中有两个同名案件"));
}

TEST(ReviewQueueRulesTest, ReceivedTimeIsTwelveHourWithMarker)
{
    const QTimeZone shanghai("Asia/Shanghai");
    // 01:05 UTC is 09:05 in Shanghai. The hour has no leading zero, but the minute keeps its own.
    EXPECT_EQ(receivedAtText(QDateTime(QDate(2024, 1, 2), QTime(1, 5), QTimeZone::utc()), shanghai),
              QStringLiteral("2024年1月2日 上午9:05"));
}

struct ToolbarRow {
    const char *name;
    ToolbarInput input;
    // The archive title is left out of the rows, as the test derives it from the input's count.
    ToolbarState expected;
};

// Missing directory access blocks the rescan but not choosing a root, which must stay possible
// without access. Reindexing and a working row block all three buttons, and only reindexing shows
// progress. A running batch blocks just a second batch, and so does having nothing to archive.
const ToolbarRow toolbarRows[] = {
    {"idleWithAccess", {.caseDirectoryAccessEnabled = true, .archivableCount = 3},
     {.rescanEnabled = true, .chooseRootEnabled = true, .archiveAllEnabled = true}},
    {"noAccessDisablesOnlyRescan", {.archivableCount = 1},
     {.rescanEnabled = false, .chooseRootEnabled = true, .archiveAllEnabled = true}},
    {"nothingArchivable", {.caseDirectoryAccessEnabled = true},
     {.rescanEnabled = true, .chooseRootEnabled = true, .archiveAllEnabled = false}},
    {"reindexingDisablesAllAndShowsProgress",
     {.isReindexing = true, .caseDirectoryAccessEnabled = true, .archivableCount = 3},
     {.rescanShowsProgress = true}},
    {"rowWorkingDisablesAll", {.isRowWorking = true, .caseDirectoryAccessEnabled = true, .archivableCount = 3}, {}},
    {"batchRunningRefusesSecondBatch",
     {.isArchivingAll = true, .caseDirectoryAccessEnabled = true, .archivableCount = 3},
     {.rescanEnabled = true, .chooseRootEnabled = true, .archiveAllEnabled = false}},
};

class ToolbarStateTest : public testing::TestWithParam<ToolbarRow> {};

TEST_P(ToolbarStateTest, MatchesTable)
{
    const ToolbarRow &row = GetParam();
    ToolbarState expected = row.expected;
    // The title carries the count whether or not the button is enabled, so three archivable tasks
    // give 一键归档（3） even during a reindex.
    expected.archiveAllTitle = QStringLiteral("一键归档（") + QString::number(row.input.archivableCount) + QStringLiteral("）");
    // The whole state is compared at once, so a flag that a row does not mention is checked
    // against its default.
    EXPECT_EQ(toolbarState(row.input), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ToolbarStateTest, testing::ValuesIn(toolbarRows),
                         [](const testing::TestParamInfo<ToolbarRow> &info) { return info.param.name; });

struct RescanRow {
    const char *name;
    ServiceConnectionState after;
    qsizetype before;
    qsizetype afterCount;
    const char *rescan;
    const char *chooseRoot;
};

// Permission and failure texts pass through unchanged for both actions. While a scan is
// unfinished, the drop from 3 to 1 must not be reported as progress. Once the directory is
// available, a drop from 5 to 2 counts as 5 - 2 = 3 resolved, whereas an equal or larger count
// keeps the index text and never yields zero or a negative number.
const RescanRow rescanRows[] = {
    {"permissionRequired", ServiceConnectionState::permissionRequired(QStringLiteral("请重新选择案件根目录后再扫描")), 3,
     3, "请重新选择案件根目录后再扫描", "请重新选择案件根目录后再扫描"},
    {"failed", ServiceConnectionState::failed(QStringLiteral("正在处理送达任务，完成前不能更换案件根目录。")), 3, 3,
     "正在处理送达任务，完成前不能更换案件根目录。", "正在处理送达任务，完成前不能更换案件根目录。"},
    {"checking", ServiceConnectionState::checking(), 3, 1, "案件目录正在扫描。", "案件目录正在扫描。"},
    {"notChecked", ServiceConnectionState::notChecked(), 3, 1, "案件目录正在扫描。", "案件目录正在扫描。"},
    {"resolvedThree", ServiceConnectionState::available(QStringLiteral("已索引 12 个案件目录")), 5, 2,
     "目录扫描完成，已解除 3 条异常；可继续处理其余事项。", "已索引 12 个案件目录；请继续处理列表中的异常事项。"},
    {"unchanged", ServiceConnectionState::available(QStringLiteral("已索引 12 个案件目录")), 2, 2,
     "已索引 12 个案件目录；现有异常仍需逐条处理。", "已索引 12 个案件目录；请继续处理列表中的异常事项。"},
    {"grown", ServiceConnectionState::available(QStringLiteral("已索引 12 个案件目录")), 2, 4,
     "已索引 12 个案件目录；现有异常仍需逐条处理。", "已索引 12 个案件目录；请继续处理列表中的异常事项。"},
};

class RescanMessageTest : public testing::TestWithParam<RescanRow> {};

TEST_P(RescanMessageTest, MatchesTable)
{
    const RescanRow &row = GetParam();
    EXPECT_EQ(rescanMessage(row.after, row.before, row.afterCount), QString::fromUtf8(row.rescan));
    // This message depends on the connection state alone, so the rows with an available directory
    // share one text whatever their counts.
    EXPECT_EQ(chooseRootMessage(row.after), QString::fromUtf8(row.chooseRoot));
}

INSTANTIATE_TEST_SUITE_P(Rows, RescanMessageTest, testing::ValuesIn(rescanRows),
                         [](const testing::TestParamInfo<RescanRow> &info) { return info.param.name; });

TEST(ReviewQueueRulesTest, ArchiveAllMessages)
{
    // A default result means that nothing was attempted, which has its own text instead of a count
    // of zero.
    EXPECT_EQ(archiveAllMessage({}), QStringLiteral("当前没有可直接归档的事项。"));
    // The text gives the archived and remaining counts, 2 and 4; the 3 attempts are not mentioned.
    EXPECT_EQ(archiveAllMessage({.attemptedCount = 3, .archivedCount = 2, .remainingCount = 4}),
              QStringLiteral("已归档 2 项；仍待处理 4 项。"));
}

struct RoutingRow {
    const char *name;
    std::optional<DeliveryTask> task;
    bool canDownload;
    bool isPartyMatch;
    SheetResultRouting expected;
};

// The routing table copies these tasks when it is initialized, so they have to be defined above
// it.
const DeliveryTask readyByParties {.status = DeliveryTaskStatus::readyToDownload,
                                   .matchBasis = CaseMatchBasis::partyNames};
const DeliveryTask readyWithoutBasis {.status = DeliveryTaskStatus::readyToDownload};
const DeliveryTask stillWaiting {.status = DeliveryTaskStatus::pendingReview,
                                 .reviewReason = QStringLiteral("仍有两个候选案件")};
const DeliveryTask waitingWithoutReason {.status = DeliveryTaskStatus::pendingReview};

// A task still waiting shows its own review reason, or a default sentence that differs between the
// two sheets. A ready task gives the same message whether or not downloads are possible;
// canDownload changes just the last flag. Only the party sheet names the match basis, so
// readyByParties starts with 当事人唯一匹配 there, while a ready task without a basis starts with 案件已匹配.
// A task that has gone is a case of the supplement sheet alone.
const RoutingRow routingRows[] = {
    {"supplementTaskGone", std::nullopt, true, false, {.message = QStringLiteral("短信已经补充，请刷新列表查看。")}},
    {"supplementStillWaiting", stillWaiting, true, false, {.message = QStringLiteral("仍有两个候选案件")}},
    {"supplementWaitingWithoutReason", waitingWithoutReason, true, false,
     {.message = QStringLiteral("短信已补充，但仍未形成唯一案件关联。")}},
    {"supplementReadyDownloads", readyByParties, true, false,
     {QStringLiteral("短信已补充并形成唯一匹配，正在进入安全下载。"), true, true}},
    {"supplementReadyWhileDownloadsRefused", readyByParties, false, false,
     {QStringLiteral("短信已补充并形成唯一匹配，正在进入安全下载。"), true, false}},
    {"partiesStillWaiting", stillWaiting, true, true, {.message = QStringLiteral("仍有两个候选案件")}},
    {"partiesWaitingWithoutReason", waitingWithoutReason, true, true,
     {.message = QStringLiteral("当事人已补充，但仍未形成唯一案件关联。")}},
    {"partiesReadyNamesTheBasis", readyByParties, true, true,
     {QStringLiteral("当事人唯一匹配，正在进入安全下载。"), true, true}},
    {"partiesReadyWithoutBasis", readyWithoutBasis, true, true,
     {QStringLiteral("案件已匹配，正在进入安全下载。"), true, true}},
    {"partiesReadyWhileDownloadsRefused", readyWithoutBasis, false, true,
     {QStringLiteral("案件已匹配，正在进入安全下载。"), true, false}},
};

class SheetResultRoutingTest : public testing::TestWithParam<RoutingRow> {};

TEST_P(SheetResultRoutingTest, MatchesTable)
{
    const RoutingRow &row = GetParam();
    // The party match rule takes a task, not an optional one, so a row with isPartyMatch set must
    // hold one.
    const SheetResultRouting routing = row.isPartyMatch ? partyMatchResultRouting(*row.task, row.canDownload)
                                                        : supplementResultRouting(row.task, row.canDownload);
    EXPECT_EQ(routing, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SheetResultRoutingTest, testing::ValuesIn(routingRows),
                         [](const testing::TestParamInfo<RoutingRow> &info) { return info.param.name; });

TEST(ReviewQueueRulesTest, MatchTitlesOfEveryBasis)
{
    EXPECT_EQ(matchTitle(CaseMatchBasis::caseNumber), QStringLiteral("案号唯一匹配"));
    EXPECT_EQ(matchTitle(CaseMatchBasis::caseNumberAndParty), QStringLiteral("案号与当事人共同匹配"));
    EXPECT_EQ(matchTitle(CaseMatchBasis::partyNames), QStringLiteral("当事人唯一匹配"));
    EXPECT_EQ(matchTitle(CaseMatchBasis::manualSelection), QStringLiteral("人工选择案件"));
    EXPECT_EQ(matchTitle(CaseMatchBasis::manualArchiveDirectory), QStringLiteral("本案独立目录"));
    // Having no basis still yields a title, which the routing message for a ready task without a
    // basis begins with.
    EXPECT_EQ(matchTitle(std::nullopt), QStringLiteral("案件已匹配"));
}

TEST(ReviewQueueRulesTest, DownloadStartMessagesAndRowEnabling)
{
    // The flag chooses between turning the message itself into a PDF and fetching files from the
    // court's link; both texts say that the case folder still has to be checked before archiving.
    EXPECT_EQ(downloadStartMessage(true),
              QStringLiteral("已识别正文型送达，正在把完整短信内容生成 PDF；归档前仍需核对案件目录。"));
    EXPECT_EQ(downloadStartMessage(false), QStringLiteral("法院下载链接已就绪，正在安全暂存文书；归档前仍需核对案件目录。"));
    // Each flag is raised alone below, which shows that any single one is enough to disable the
    // row's buttons.
    EXPECT_TRUE(rowButtonsEnabled(false, false, false));
    EXPECT_FALSE(rowButtonsEnabled(true, false, false));
    EXPECT_FALSE(rowButtonsEnabled(false, true, false));
    EXPECT_FALSE(rowButtonsEnabled(false, false, true));
}

} // namespace
