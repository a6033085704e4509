/*
 * Tests the decisions that turn court messages and an index of case folders into task states,
 * calling the store's static functions without building a store. A table covers the case match
 * decision for one task; the other tests cover a batch of new messages, a new evaluation after the
 * index changed, and a second reading of messages whose tasks exist already. The same matching
 * result thus passes through import, reindex and reconciliation, and the tests check both what
 * moves and what must stay. Folders chosen by the user, locked tasks and known values are the main
 * things to stay.
 */
#include "StoreTestSupport.h"
#include "common/TestSupport.h"

#include "matching/CaseMatchEvaluation.h"

#include <gtest/gtest.h>

namespace {

// folderFor() puts the first number into every folder it builds and never the second, so a task
// with unknownNumber has no match by number.
const QString matchedNumber = QStringLiteral("（2024）京0105民初100号");
const QString unknownNumber = QStringLiteral("（2023）沪0101民初9号");

// What a task offers for fetching: a message body to be turned into a PDF, a link to documents, or
// neither.
enum class Source { bodyNotice, link, nothing };
// How the case folder lookup ends. With rootNotReady there is no usable index, whatever candidates
// are passed.
enum class Match { rootNotReady, unique, none, ambiguous };

CaseCandidate folderFor(const QString &suffix)
{
    // The id is new on each call but the path depends on the suffix alone. Two calls with 甲
    // therefore give different ids and the same path, which tests use to name an indexed folder.
    return CaseCandidate{.id = QUuid::createUuid(),
                         .folderName = matchedNumber + suffix,
                         .path = QStringLiteral("/cases/") + matchedNumber + suffix,
                         .caseNumbers = {matchedNumber}};
}

struct DecisionRow {
    const char *name;
    Match match;
    Source source;
    // Makes a difference for Source::nothing: true sets the task aside as ignored, false leaves it
    // for review. The rows with a body or a link pass true and still become downloadable.
    bool autoIgnore;
    DeliveryTaskStatus status;
    const char *reason; // nullptr: absent; "=": the evaluator's own reason
    const char *note;
};

// Each of the four match results meets a body notice, a link, and nothing with and without
// autoIgnore, giving 16 rows. Anything fetchable is ready to download even without a unique
// folder, with the doubt kept in the reason. When a task is ignored, the missing link replaces the
// reason about the match. A unique match with something to fetch has no reason at all.
const DecisionRow decisionRows[] = {
    {"noRootBodyNotice", Match::rootNotReady, Source::bodyNotice, true, DeliveryTaskStatus::readyToDownload,
     "尚未选择或索引案件根目录；将先把完整短信正文生成 PDF，归档前仍需确定本案目录",
     "同步导入：识别到正文型法院送达；将生成完整短信 PDF，待核对后归档。"},
    {"noRootLink", Match::rootNotReady, Source::link, true, DeliveryTaskStatus::readyToDownload,
     "尚未选择或索引案件根目录；文书将先安全暂存，归档前仍需确定本案目录",
     "同步导入：法院送达链接可用；将先安全下载，待核对后归档。"},
    {"noRootNothingIgnored", Match::rootNotReady, Source::nothing, true, DeliveryTaskStatus::ignored,
     "短信原文中未识别到可用的法院送达链接",
     "同步导入：确认短信原文无可用送达链接，已自动移入忽略目录；无文书下载，未归档。"},
    {"noRootNothingPasted", Match::rootNotReady, Source::nothing, false, DeliveryTaskStatus::pendingReview,
     "尚未选择或索引案件根目录，且短信原文中未识别到可用的法院送达链接（该通知无文书可下载）",
     "同步导入：短信原文无可用送达链接，无文书可下载；案件关联待核，未归档。"},
    {"uniqueBodyNotice", Match::unique, Source::bodyNotice, true, DeliveryTaskStatus::readyToDownload, nullptr,
     "同步导入：案号唯一匹配，等待生成完整短信 PDF。"},
    {"uniqueLink", Match::unique, Source::link, true, DeliveryTaskStatus::readyToDownload, nullptr,
     "同步导入：案号唯一匹配，等待用户确认下载。"},
    {"uniqueNothingIgnoredKeepsMatch", Match::unique, Source::nothing, true, DeliveryTaskStatus::ignored,
     "短信原文中未识别到可用的法院送达链接",
     "同步导入：确认短信原文无可用送达链接，已自动移入忽略目录；无文书下载，未归档。"},
    {"uniqueNothingPasted", Match::unique, Source::nothing, false, DeliveryTaskStatus::pendingReview,
     "短信原文中未识别到可用的法院送达链接（该通知无文书可下载）",
     "同步导入：案号唯一匹配，但短信原文无可用送达链接，无文书可下载；未归档。"},
    {"noneBodyNotice", Match::none, Source::bodyNotice, true, DeliveryTaskStatus::readyToDownload, "=",
     "同步导入：案件关联未唯一，但识别到正文型法院送达；将先生成完整短信 PDF，待核对后归档。"},
    {"noneLink", Match::none, Source::link, true, DeliveryTaskStatus::readyToDownload, "=",
     "同步导入：案件关联未唯一，但法院送达链接可用；将先安全下载，待核对后归档。"},
    {"noneNothingIgnored", Match::none, Source::nothing, true, DeliveryTaskStatus::ignored,
     "短信原文中未识别到可用的法院送达链接",
     "同步导入：确认短信原文无可用送达链接，已自动移入忽略目录；无文书下载，未归档。"},
    {"noneNothingPasted", Match::none, Source::nothing, false, DeliveryTaskStatus::pendingReview, "=",
     "同步导入：短信原文无可用送达链接，无文书可下载；案件关联待核，未归档。"},
    {"ambiguousBodyNotice", Match::ambiguous, Source::bodyNotice, true, DeliveryTaskStatus::readyToDownload,
     "案件目录中存在 2 个相同案号候选",
     "同步导入：案件关联不唯一，但识别到正文型法院送达；将先生成完整短信 PDF，待核对后归档。"},
    {"ambiguousLink", Match::ambiguous, Source::link, true, DeliveryTaskStatus::readyToDownload,
     "案件目录中存在 2 个相同案号候选",
     "同步导入：案件关联不唯一，但法院送达链接可用；将先安全下载，待核对后归档。"},
    {"ambiguousNothingIgnored", Match::ambiguous, Source::nothing, true, DeliveryTaskStatus::ignored,
     "短信原文中未识别到可用的法院送达链接",
     "同步导入：确认短信原文无可用送达链接，已自动移入忽略目录；无文书下载，未归档。"},
    {"ambiguousNothingPasted", Match::ambiguous, Source::nothing, false, DeliveryTaskStatus::pendingReview,
     "案件目录中存在 2 个相同案号候选",
     "同步导入：短信原文无可用送达链接，无文书可下载；案件关联不唯一，未归档。"},
};

class CaseMatchDecisionTest : public testing::TestWithParam<DecisionRow> {};

TEST_P(CaseMatchDecisionTest, FollowsTheTable)
{
    const DecisionRow &row = GetParam();
    DeliveryTask task = makeTask(0, DeliveryTaskStatus::pendingReview);
    // The source is set by the row alone, so the link that makeTask() may have provided has to go
    // first.
    task.originalURL.reset();
    task.caseNumber = row.match == Match::none ? unknownNumber : matchedNumber;
    // An old path shows that the decision really writes the field: a unique match must replace it,
    // and the other results must clear it.
    task.matchedCasePath = QStringLiteral("/stale");
    if (row.source == Source::link)
        task.originalURL = deliveryLink();
    if (row.source == Source::bodyNotice) {
        task.messageDocumentTitle = QStringLiteral("开庭传票");
        task.messageBody = QStringLiteral("请于某日到庭。");
    }
    // Two folders with the same number make the match ambiguous. In the rootNotReady rows a folder
    // with the right number is still passed, so those rows show that the missing root outweighs a
    // possible match.
    const QList<CaseCandidate> candidates = row.match == Match::ambiguous
                                                ? QList<CaseCandidate>{folderFor(QStringLiteral("甲")),
                                                                       folderFor(QStringLiteral("乙"))}
                                                : QList<CaseCandidate>{folderFor(QStringLiteral("甲"))};
    const DeliveryTask before = task;

    DeliveryStore::applyCaseMatchDecision(task, candidates, row.match != Match::rootNotReady, row.autoIgnore);

    EXPECT_EQ(task.status, row.status);
    EXPECT_EQ(task.auditNote, QString::fromUtf8(row.note));
    if (!row.reason) {
        EXPECT_FALSE(task.reviewReason.has_value());
    } else if (QByteArray(row.reason) == "=") {
        // The wording belongs to the evaluator, so it is asked again with the same number and
        // candidates and no party names. The decision leaves the case number alone, so asking
        // afterwards gives the same answer.
        EXPECT_EQ(task.reviewReason, CaseMatchEvaluation::evaluate(task.caseNumber, {}, candidates).result.reason);
    } else {
        EXPECT_EQ(task.reviewReason, QString::fromUtf8(row.reason));
    }
    if (row.match == Match::unique) {
        // This holds for the ignored row too: setting a task aside doesn't discard a folder that
        // was found.
        EXPECT_EQ(task.matchedCasePath, candidates.first().path);
        EXPECT_EQ(task.matchBasis, CaseMatchBasis::caseNumber);
    } else {
        EXPECT_FALSE(task.matchedCasePath || task.matchBasis || task.matchedPartyNames);
    }
    // Only the decision fields move.
    DeliveryTask rest = task;
    // The six fields a decision may write are put back to their old values. If any other field had
    // changed, the comparison with the earlier copy would fail.
    rest.status = before.status;
    rest.auditNote = before.auditNote;
    rest.reviewReason = before.reviewReason;
    rest.matchedCasePath = before.matchedCasePath;
    rest.matchBasis = before.matchBasis;
    rest.matchedPartyNames = before.matchedPartyNames;
    EXPECT_EQ(rest, before);
}

INSTANTIATE_TEST_SUITE_P(Rows, CaseMatchDecisionTest, testing::ValuesIn(decisionRows),
                         [](const testing::TestParamInfo<DecisionRow> &info) { return info.param.name; });

// The parameterised tests run under the prefix Rows/, so this plain test can share their suite
// name. With party names present the reason mentions number or party, while the table's ambiguous
// rows, which set none, speak of equal case numbers.
TEST(CaseMatchDecisionTest, AmbiguityWithPartyNamesNamesCandidates)
{
    DeliveryTask task = makeTask(0, DeliveryTaskStatus::pendingReview);
    task.caseNumber = matchedNumber;
    task.partyNames = QStringList{QStringLiteral("无关公司")};
    DeliveryStore::applyCaseMatchDecision(task, {folderFor(QStringLiteral("甲")), folderFor(QStringLiteral("乙"))},
                                          true, true);
    EXPECT_EQ(task.reviewReason, QStringLiteral("案号或当事人对应 2 个案件候选"));
}

// The second orders the messages within one fixed minute. The id also serves as the database date,
// so records with one id agree in both.
RawMessageRecord record(qint64 id, int second, const QString &text)
{
    return RawMessageRecord{.messageID = id,
                            .receivedAt = QDateTime(QDate(2024, 5, 6), QTime(9, 0, second), QTimeZone::utc()),
                            .sender = QStringLiteral("12368"),
                            .text = text,
                            .databaseDate = id};
}

TEST(SyncBatchTest, CountsDuplicatesKnownRowsAndStubsUnreadableMessages)
{
    const QString linked = QStringLiteral("【北京市朝阳区人民法院】") + matchedNumber + QStringLiteral("案件文书请查收：")
                           + deliveryLink();
    // The list is neither in time order nor free of repeats, so the batch has to sort and filter
    // it itself. The two copies of 11 differ in time, 5 and 3, to show which one is kept.
    const QList<RawMessageRecord> records{
        record(10, 1, linked),
        record(11, 5, linked),
        record(11, 3, linked),                   // the same row again, older: a duplicate
        record(12, 4, linked),                   // already known
        record(13, 2, QStringLiteral("\u0001")), // no readable body
    };
    const DeliverySyncBatch batch = DeliveryStore::makeSyncBatch(records, {folderFor(QStringLiteral("甲"))}, true,
                                                                 QSet<qint64>{12}, true);
    ASSERT_EQ(batch.importedTasks.size(), 3);
    // The newest comes first: 11 at second 5, 13 at second 2, 10 at second 1. The older copy of 11
    // is gone, and 12 is left out because its id is in the known set.
    EXPECT_EQ(batch.importedTasks.at(0).messageID, 11);
    EXPECT_EQ(batch.importedTasks.at(0).receivedAt.time().second(), 5);
    EXPECT_EQ(batch.importedTasks.at(1).messageID, 13);
    EXPECT_EQ(batch.importedTasks.at(2).messageID, 10);

    const DeliveryTask &ready = batch.importedTasks.at(0);
    EXPECT_EQ(ready.status, DeliveryTaskStatus::readyToDownload);
    EXPECT_EQ(ready.originalURL, deliveryLink());
    EXPECT_EQ(ready.matchBasis, CaseMatchBasis::caseNumber);
    // A message with a link is imported without keeping its text; the link and the parsed fields
    // are enough for the download.
    EXPECT_FALSE(ready.source || ready.sourceMessageBody || ready.messageBody);

    // An unreadable message isn't dropped. It becomes a task for review that keeps the sender but
    // has no case number or folder, so nothing automatic can go on with it.
    const DeliveryTask &stub = batch.importedTasks.at(1);
    EXPECT_EQ(stub.status, DeliveryTaskStatus::pendingReview);
    EXPECT_EQ(stub.reviewReason, QStringLiteral("12368 短信正文无法可靠解析"));
    EXPECT_EQ(stub.auditNote, QStringLiteral("同步导入：未保存短信正文；自动流程已停止。"));
    EXPECT_EQ(stub.sender, QStringLiteral("12368"));
    EXPECT_FALSE(stub.caseNumber || stub.matchedCasePath);

    // The 5 fetched records split into 3 imported and 2 duplicates, the latter being the repeated
    // 11 and the known 12. The 3 imported split into 2 ready and 1 for review.
    EXPECT_EQ(batch.summary, (DeliverySyncSummary{.scope = DeliveryProcessingScope::allDeliveries,
                                                  .fetchedCount = 5,
                                                  .importedCount = 3,
                                                  .duplicateCount = 2,
                                                  .readyCount = 2,
                                                  .reviewCount = 1}));
}

TEST(ReevaluationTest, UserChosenFolderStandsWhileIndexedAndReindexCountsRealChanges)
{
    DeliveryTask chosen = makeTask(1, DeliveryTaskStatus::pendingReview);
    // The number matches no folder, so the matching alone would reject this path. It stands
    // because the user selected it and the index still contains it.
    chosen.caseNumber = unknownNumber;
    chosen.matchBasis = CaseMatchBasis::manualSelection;
    chosen.matchedCasePath = folderFor(QStringLiteral("甲")).path;
    chosen.auditNote = QStringLiteral("用户选定");
    chosen.reviewReason = QStringLiteral("旧原因");
    const QList<CaseCandidate> index{folderFor(QStringLiteral("甲"))};

    const DeliveryTask kept = DeliveryStore::reevaluateCaseMatch(chosen, index, true);
    // The kept folder settles the doubt: the task becomes downloadable and its old reason goes,
    // while the user's note and the manual basis remain.
    EXPECT_EQ(kept.status, DeliveryTaskStatus::readyToDownload);
    EXPECT_FALSE(kept.reviewReason);
    EXPECT_EQ(kept.auditNote, QStringLiteral("用户选定"));
    EXPECT_EQ(kept.matchBasis, CaseMatchBasis::manualSelection);

    DeliveryTask matchable = makeTask(2, DeliveryTaskStatus::readyToDownload);
    matchable.caseNumber = matchedNumber;
    DeliveryTask untouched = makeTask(3, DeliveryTaskStatus::readyToDownload);
    untouched.matchedCasePath = QStringLiteral("/cases/other");
    DeliveryTask locked = makeTask(4, DeliveryTaskStatus::pendingReview);
    // The lock keeps the task out of any new evaluation, so it must come back equal in every
    // field.
    locked.manualReviewLocked = true;

    const DeliveryStore::ReindexOutcome outcome =
        DeliveryStore::reevaluateAfterReindex({chosen, matchable, untouched, locked}, index);
    // Two tasks differ afterwards: the chosen one in status and reason, the matchable one by its
    // new folder. The other two come back equal and aren't counted. The results keep the order of
    // the input.
    EXPECT_EQ(outcome.changedCount, 2);
    EXPECT_EQ(outcome.tasks.at(1).matchedCasePath, index.first().path);
    EXPECT_EQ(outcome.tasks.at(1).auditNote, QStringLiteral("案件目录重新索引后形成唯一匹配；尚未下载或归档。"));
    EXPECT_EQ(outcome.tasks.at(2), untouched);
    EXPECT_EQ(outcome.tasks.at(3), locked);
}

// A delivery waiting for its download whose folder the matching found follows each new index, as one
// without a folder does; it stays downloadable. A folder the user chose stays through any index.
TEST(ReevaluationTest, AFoundFolderWaitingForItsDownloadFollowsTheNewIndex)
{
    const CaseCandidate folder = folderFor(QStringLiteral("甲"));
    // The same folder by id after its name lost the case number, so the match by number no longer
    // finds it.
    const CaseCandidate withoutNumber {.id = folder.id, .folderName = QStringLiteral("甲"), .path = QStringLiteral("/cases/甲")};
    CaseCandidate renamed = folderFor(QStringLiteral("甲（已结）"));
    // The id stays and the name and path change, which models a renamed folder; the task must then
    // take over the new path.
    renamed.id = folder.id;
    // Another case's folder holding a document that names this case.
    const auto naming = [](const QString &name) {
        return CaseCandidate {.id = QUuid::createUuid(),
                              .folderName = name,
                              .path = QStringLiteral("/cases/") + name,
                              .caseNumbers = {matchedNumber}};
    };

    DeliveryTask waiting = makeTask(1);
    waiting.caseNumber = matchedNumber;
    waiting.matchedCasePath = folder.path;
    waiting.matchBasis = CaseMatchBasis::caseNumber;
    waiting.auditNote = QStringLiteral("同步导入：案号唯一匹配，等待用户确认下载。");

    const QString stillUnique = QStringLiteral("案件目录重新索引后形成唯一匹配；尚未下载或归档。");
    const QString notUnique = QStringLiteral("案件目录重新索引后仍未形成唯一匹配；法院链接仍可安全下载。");
    // One index and what the waiting task should look like after it. An empty path means that the
    // folder found earlier has been withdrawn.
    struct Row {
        const char *name;
        QList<CaseCandidate> index;
        std::optional<QString> path;
        std::optional<QString> reason;
        QString note;
        int changed;
    };
    // The folder, the reason and the note move together. With 甲 alone nothing changes and the old
    // import note stays, so the count is 0. A second or third folder with the number withdraws the
    // path and gives 2 or 3 candidates in the reason. The renamed folder is again unique, but its
    // path is new, so it counts as 1 change.
    const Row rows[] = {
        {"unchanged", {folder}, folder.path, std::nullopt, waiting.auditNote, 0},
        {"secondFolder", {folder, naming(QStringLiteral("乙"))}, std::nullopt,
         QStringLiteral("案件目录中存在 2 个相同案号候选"), notUnique, 1},
        {"thirdFolder", {folder, naming(QStringLiteral("乙")), naming(QStringLiteral("丙"))}, std::nullopt,
         QStringLiteral("案件目录中存在 3 个相同案号候选"), notUnique, 1},
        {"numberRemoved", {withoutNumber}, std::nullopt,
         CaseMatchEvaluation::evaluate(matchedNumber, {}, {withoutNumber}).result.reason, notUnique, 1},
        {"renamed", {renamed}, renamed.path, std::nullopt, stillUnique, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const DeliveryStore::ReindexOutcome outcome = DeliveryStore::reevaluateAfterReindex({waiting}, row.index);
        const DeliveryTask &decided = outcome.tasks.first();
        EXPECT_EQ(decided.status, DeliveryTaskStatus::readyToDownload);
        EXPECT_EQ(decided.matchedCasePath, row.path);
        // Basis and folder must be present or absent together; a basis without a folder would
        // claim a match that no longer exists.
        EXPECT_EQ(decided.matchBasis.has_value(), row.path.has_value());
        EXPECT_EQ(decided.reviewReason, row.reason);
        EXPECT_EQ(decided.auditNote, row.note);
        EXPECT_EQ(outcome.changedCount, row.changed);
    }

    DeliveryTask chosen = waiting;
    chosen.matchBasis = CaseMatchBasis::manualSelection;
    DeliveryTask ownFolder = waiting;
    ownFolder.matchBasis = CaseMatchBasis::manualArchiveDirectory;
    // Both folders carry the task's number and neither is its current folder. A task with a found
    // match would become ambiguous here, so equality shows that both manual bases are left out of
    // the matching.
    const QList<CaseCandidate> elsewhere {folderFor(QStringLiteral("乙")), folderFor(QStringLiteral("丙"))};
    const DeliveryStore::ReindexOutcome outcome = DeliveryStore::reevaluateAfterReindex({chosen, ownFolder}, elsewhere);
    EXPECT_EQ(outcome.tasks, (QList<DeliveryTask> {chosen, ownFolder}));
    EXPECT_EQ(outcome.changedCount, 0);
}

TEST(ReconcileTest, ReviewTaskWithoutAnythingToFetchIsSetAsideAndBackfillNeverOverwrites)
{
    DeliveryTask review = makeTask(1, DeliveryTaskStatus::pendingReview);
    // With no link and no body this task can't fetch anything. The text of message 21 offers no
    // link either, so reading it again confirms that there is nothing to wait for.
    review.originalURL.reset();
    review.messageID = 21;
    DeliveryTask known = makeTask(2, DeliveryTaskStatus::readyToDownload);
    known.messageID = 22;
    // The message read again names another court, so an overwritten value would show. Body and
    // title are leftovers on a task whose message has a link.
    known.courtName = QStringLiteral("已知法院");
    known.partyNames = QStringList{QStringLiteral("张三")};
    known.messageBody = QStringLiteral("残留正文");
    known.messageDocumentTitle = QStringLiteral("残留标题");

    const QList<RawMessageRecord> records{
        record(21, 1, QStringLiteral("【北京市朝阳区人民法院】请关注案件进展。")),
        record(22, 2, QStringLiteral("【上海市某法院】") + matchedNumber + QStringLiteral("请查收：") + deliveryLink()),
    };
    // Records are paired with tasks by message id. No candidates are passed and the root isn't
    // ready, so the outcome rests on the messages alone.
    const TaskReconciliation result = DeliveryStore::reconcileExistingTasks({review, known}, records, {}, false);

    // Just the task that was set aside is reported as resolved; the one whose fields were merely
    // tidied is not.
    EXPECT_EQ(result.resolvedTaskIDs, QList<QUuid>{review.id});
    EXPECT_EQ(result.tasks.at(0).status, DeliveryTaskStatus::ignored);
    EXPECT_EQ(result.tasks.at(0).auditNote,
              QStringLiteral("同步重读原始短信：确认无可用送达链接，已自动移入忽略目录；无文书下载，未归档。"));
    const DeliveryTask &filled = result.tasks.at(1);
    EXPECT_EQ(filled.courtName, QStringLiteral("已知法院"));
    EXPECT_EQ(filled.partyNames, QStringList{QStringLiteral("张三")});
    // Existing court and party values survive, but the leftover body and title are removed. The
    // status stays downloadable although no case folder is available.
    EXPECT_FALSE(filled.messageBody || filled.messageDocumentTitle);
    EXPECT_EQ(filled.status, DeliveryTaskStatus::readyToDownload);
}

} // namespace
