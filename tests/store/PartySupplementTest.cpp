/*
 * Exercises the two ways a user can settle a task's case match: typing party names and choosing a
 * case folder. PartyMatchTest indexes real folders, while the other store tests inject candidates
 * through DeliveryStoreTestAccess, so their paths need not exist. An accepted action is followed
 * from the returned task into the store, the audit log and, where it matters, the binding file and
 * a restarted store. The refusal tests check which error comes back, several of them also that
 * tasks and audit log stay as they were. The last test applies a binding to a candidate without
 * any store.
 */
#include "ReviewActionSupport.h"

#include "model/JSONCaseDirectoryBindingStore.h"
#include "model/ReviewTaskActionError.h"

#include <QDir>

namespace {

using ::PrintTo;

using ReviewCase = ReviewTaskActionError::Case;

// Must be defined before the two folder names, which are built from it at start-up in the order of
// definition.
const QString caseNumber = QStringLiteral("（2024）京0105民初100号");
const QString zhangFolder = caseNumber + QStringLiteral(" 张三");
const QString wangFolder = caseNumber + QStringLiteral(" 王五");

// A real case root with two folders of the same case number, told apart only by their party.
class PartyMatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folders have to exist before chooseCaseRoot, which indexes what it finds there.
        caseRoot = folders.root() + QStringLiteral("/案件");
        ASSERT_TRUE(QDir().mkpath(caseRoot + QLatin1Char('/') + zhangFolder));
        ASSERT_TRUE(QDir().mkpath(caseRoot + QLatin1Char('/') + wangFolder));
        review.caseNumber = caseNumber;
        // Without a link this task stays in review even when a folder is found for it; linked
        // keeps its originalURL and can become ready.
        review.originalURL.reset();
        linked.caseNumber = caseNumber;
        // The store gets copies, so the case numbers must be set before this call; later states
        // have to be read from the store by id.
        store = folders.makeStore({review, linked});
        awaitTask(store->chooseCaseRoot(caseRoot, true));
        ASSERT_EQ(store->caseCandidates().size(), 2);
        ASSERT_EQ(store->caseCandidates(*store->task(review.id)).size(), 2);
        ASSERT_EQ(store->task(review.id)->status, DeliveryTaskStatus::pendingReview);
        // The starting point of the tests: linked has moved from review to ready, yet has no
        // folder, because both folders fit its case number equally well.
        ASSERT_EQ(store->task(linked.id)->status, DeliveryTaskStatus::readyToDownload);
        ASSERT_FALSE(store->task(linked.id)->matchedCasePath);
        // Indexing may write audit events of its own; the count taken here lets actionEvents skip
        // them.
        indexingEventCount = auditLogOf(folders).size();
    }

    CaseCandidate indexed(const QString &folderName) const
    {
        // Searches the store's present candidates, so a call after a selection sees the confirmed
        // state, while a copy taken earlier does not.
        for (const CaseCandidate &candidate : store->caseCandidates()) {
            if (candidate.folderName == folderName)
                return candidate;
        }
        // A fatal assertion is not possible in a function that returns a value, so the failure is
        // recorded and an empty candidate returned.
        ADD_FAILURE() << "no candidate " << folderName.toStdString();
        return {};
    }

    // Reads the log file afresh on each call, so it must be called after the action has been
    // awaited.
    QList<AuditEvent> actionEvents() const { return auditLogOf(folders).mid(indexingEventCount); }

    StoreFolders folders;
    QString caseRoot;
    DeliveryTask review = makeTask(1, DeliveryTaskStatus::pendingReview);
    DeliveryTask linked = makeTask(2, DeliveryTaskStatus::pendingReview);
    std::unique_ptr<DeliveryStore> store;
    qsizetype indexingEventCount = 0;
};

TEST_F(PartyMatchTest, TypedPartiesReplaceTheOldOnesAndSettleTheMatch)
{
    DeliveryTask withNames = *store->task(linked.id);
    // The optional is unset, not merely an empty list, so the names found below can only come from
    // the typed text.
    ASSERT_FALSE(withNames.partyNames);
    // The enumeration comma separates the names. 张三 fits one of the two folders and 李四 neither, so
    // one fitting name is enough to break the tie.
    const DeliveryTask supplemented = awaitTask(store->supplementPartyNames(QStringLiteral("张三、李四"), linked.id));
    EXPECT_EQ(supplemented.partyNames, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(supplemented.status, DeliveryTaskStatus::readyToDownload);
    EXPECT_EQ(supplemented.matchedCasePath, indexed(zhangFolder).path);
    EXPECT_EQ(supplemented.auditNote, QStringLiteral("人工补充当事人后形成唯一案件匹配；尚未下载或归档。"));
    // The returned task and the one in the store must agree in every compared field, not just in
    // those checked above.
    EXPECT_EQ(*store->task(linked.id), supplemented);
    EXPECT_EQ(store->selectedTaskID(), linked.id);

    const QList<AuditEvent> events = actionEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, AuditEventKind::caseMatchEvaluated);
    EXPECT_EQ(events.first().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(events.first().taskID, linked.id);
    // The case number alone fitted two folders; with the names one is left.
    EXPECT_EQ(events.first().matchCount, 1);
    EXPECT_EQ(events.first().matchBasis, supplemented.matchBasis);

    // Other names replace these entirely.
    const DeliveryTask replaced = awaitTask(store->supplementPartyNames(QStringLiteral("王五"), linked.id));
    // Had 张三 been kept beside 王五, both folders would have had a fitting party again.
    EXPECT_EQ(replaced.partyNames, QStringList{QStringLiteral("王五")});
    EXPECT_EQ(replaced.matchedCasePath, indexed(wangFolder).path);

    // A new store over the same folders knows only what was saved, so this shows that the second
    // set of names reached the disk.
    const auto restarted = restartedStore(folders);
    EXPECT_EQ(taskIn(restarted->tasks(), linked.id).partyNames, QStringList{QStringLiteral("王五")});
    EXPECT_EQ(taskIn(restarted->tasks(), linked.id).matchedCasePath, indexed(wangFolder).path);
}

TEST_F(PartyMatchTest, UnknownPartyLeavesTheTaskUnderReviewWithItsReason)
{
    // 赵六 is in neither folder name, so the tie is not broken and the match count is 0. The names
    // are still accepted: the action returns a task instead of an error.
    const DeliveryTask supplemented = awaitTask(store->supplementPartyNames(QStringLiteral("赵六"), review.id));
    EXPECT_EQ(supplemented.status, DeliveryTaskStatus::pendingReview);
    ASSERT_TRUE(supplemented.reviewReason);
    // The note quotes the reason the task itself carries, so the test does not depend on its
    // wording; the assertion before it guards the dereference.
    EXPECT_EQ(supplemented.auditNote,
              QStringLiteral("已补充当事人；仍需处理：") + *supplemented.reviewReason + QStringLiteral("。"));
    const QList<AuditEvent> events = actionEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().outcome, AuditOutcome::stopped);
    EXPECT_EQ(events.first().matchCount, 0);
}

TEST_F(PartyMatchTest, ChosenFolderIsBoundConfirmedAndStillChosenAfterARestart)
{
    // The candidate is passed back as the index gave it; an altered copy is refused, as
    // StaleOrUnknownFolderIsRefused shows.
    const CaseCandidate wang = indexed(wangFolder);
    const DeliveryTask selected = awaitTask(store->selectCaseCandidate(wang, linked.id));
    EXPECT_EQ(selected.status, DeliveryTaskStatus::readyToDownload);
    EXPECT_EQ(selected.matchedCasePath, wang.path);
    // The basis tells a choice by hand from a match by names, and it has to survive the restart
    // below.
    EXPECT_EQ(selected.matchBasis, CaseMatchBasis::manualSelection);
    EXPECT_FALSE(selected.reviewReason);
    EXPECT_EQ(selected.auditNote, QStringLiteral("用户从候选列表选择案件目录并保存本地关联；等待安全下载。"));
    EXPECT_EQ(store->selectedTaskID(), linked.id);

    // Fetched again because wang is a copy from before the selection and does not show the
    // confirmation.
    const CaseCandidate confirmed = indexed(wangFolder);
    EXPECT_TRUE(confirmed.isUserConfirmed);
    EXPECT_FALSE(indexed(zhangFolder).isUserConfirmed);
    EXPECT_EQ(confirmed.caseNumberEvidence.size(), 2); // the folder name's and the user's
    EXPECT_EQ(confirmed.caseNumberEvidence.last(),
              (CaseNumberEvidence{.caseNumber = caseNumber, .source = CaseNumberEvidenceSource::userConfirmed}));

    // A separate binding store reads the file, so the check covers what is on disk and not what
    // the delivery store has in memory.
    const QList<CaseDirectoryBinding> bindings = awaitTask(
        JSONCaseDirectoryBindingStore(folders.dataFolder() + QStringLiteral("/case-directory-bindings-v1.json"))
            .loadBindings());
    ASSERT_EQ(bindings.size(), 1);
    EXPECT_EQ(bindings.first().directoryPath, wang.path);
    EXPECT_EQ(bindings.first().folderName, wangFolder);
    EXPECT_EQ(bindings.first().caseNumbers, QStringList{caseNumber});
    // The task has no party names of its own here, so 王五 can come only from the chosen folder's
    // candidate.
    EXPECT_EQ(bindings.first().partyNames, QStringList{QStringLiteral("王五")});

    const QList<AuditEvent> events = actionEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, AuditEventKind::caseMatchEvaluated);
    EXPECT_EQ(events.first().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(events.first().matchCount, 1);
    EXPECT_EQ(events.first().matchBasis, CaseMatchBasis::manualSelection);

    // The next indexing run reads the binding: the folder is confirmed and the choice stands.
    const auto restarted = restartedStore(folders);
    const DeliveryTask reloaded = taskIn(restarted->tasks(), linked.id);
    EXPECT_EQ(reloaded.matchedCasePath, wang.path);
    EXPECT_EQ(reloaded.matchBasis, CaseMatchBasis::manualSelection);
    bool confirmedAgain = false;
    for (const CaseCandidate &candidate : restarted->caseCandidates())
        confirmedAgain |= candidate.path == wang.path && candidate.isUserConfirmed;
    EXPECT_TRUE(confirmedAgain);
}

TEST_F(PartyMatchTest, FolderForATaskWithoutDocumentSourceKeepsItUnderReviewYetAuditsSuccess)
{
    const DeliveryTask selected = awaitTask(store->selectCaseCandidate(indexed(zhangFolder), review.id));
    // Choosing a folder settles where documents go but supplies none, so the task stays in review
    // with a different reason.
    EXPECT_EQ(selected.status, DeliveryTaskStatus::pendingReview);
    EXPECT_EQ(selected.reviewReason, QStringLiteral("短信中未识别到可归档的法院送达内容"));
    EXPECT_EQ(selected.auditNote,
              QStringLiteral("用户从候选列表选择案件目录并保存本地关联；仍需补充送达链接或正文型送达内容。"));
    const QList<AuditEvent> events = actionEvents();
    ASSERT_EQ(events.size(), 1);
    // The outcome describes the folder choice, which was carried out, and not the task's status.
    // An unknown party in the test above gives stopped for the same status.
    EXPECT_EQ(events.first().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(events.first().matchCount, 1);
}

TEST_F(PartyMatchTest, StaleOrUnknownFolderIsRefused)
{
    const CaseCandidate zhang = indexed(zhangFolder);
    CaseCandidate moved = zhang;
    // Name and id still agree with an indexed candidate, so the path alone must be enough for the
    // refusal.
    moved.path += QStringLiteral("-已移动");
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->selectCaseCandidate(moved, linked.id)),
              ReviewCase::candidateNotAvailable);
    // Now the candidate is unchanged but the index is empty: having been valid once does not
    // count.
    DeliveryStoreTestAccess::setCaseIndex(*store, {}, caseRoot);
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->selectCaseCandidate(zhang, linked.id)),
              ReviewCase::candidateNotAvailable);
    EXPECT_TRUE(actionEvents().isEmpty());
}

TEST(CaseFolderSelectionTest, DownloadedTaskStaysDownloadedAndTheNumberlessBindingHasNoNumbers)
{
    StoreFolders folders;
    DeliveryTask downloaded = makeTask(1, DeliveryTaskStatus::downloaded);
    // Neither the task nor the candidate below has a case number, which leaves the binding's list
    // empty; the choice is accepted all the same.
    downloaded.caseNumber.reset();
    downloaded.reviewReason = QStringLiteral("案件目录中存在 2 个相同案号候选");
    downloaded.partyNames = QStringList{QStringLiteral("张三"), QStringLiteral("李四")};
    const auto store = folders.makeStore({downloaded});
    const CaseCandidate candidate{.id = QUuid::createUuid(),
                                  .folderName = QStringLiteral("李四合同纠纷"),
                                  .path = QStringLiteral("/cases/李四合同纠纷"),
                                  .partyNames = {QStringLiteral("李四"), QStringLiteral("赵六")}};
    // Set directly, so no folder is read and /cases need not exist.
    DeliveryStoreTestAccess::setCaseIndex(*store, {candidate}, QStringLiteral("/cases"));

    const DeliveryTask selected = awaitTask(store->selectCaseCandidate(candidate, downloaded.id));
    EXPECT_EQ(selected.status, DeliveryTaskStatus::downloaded);
    EXPECT_FALSE(selected.reviewReason);
    // The names common to both sides: the task has 张三 and 李四, the folder 李四 and 赵六, which leaves
    // 李四.
    EXPECT_EQ(selected.matchedPartyNames, QStringList{QStringLiteral("李四")});
    EXPECT_EQ(selected.auditNote, QStringLiteral("用户从候选列表选择案件目录并保存本地关联；已校验文书等待归档。"));

    const QList<CaseDirectoryBinding> bindings = awaitTask(
        JSONCaseDirectoryBindingStore(folders.dataFolder() + QStringLiteral("/case-directory-bindings-v1.json"))
            .loadBindings());
    ASSERT_EQ(bindings.size(), 1);
    EXPECT_TRUE(bindings.first().caseNumbers.isEmpty());
    // The binding takes the union instead: the task's names first, then those the folder adds,
    // with 李四 kept once.
    EXPECT_EQ(bindings.first().partyNames,
              (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("赵六")}));
}

TEST(CaseFolderSelectionTest, InMemoryStoreStoresNoBindingAndNoTasks)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1);
    // With false as the second argument the store keeps tasks and bindings in memory, though the
    // choice still reaches the audit log, as the last check shows.
    const auto store = folders.makeStore({task}, false);
    const CaseCandidate candidate{.id = QUuid::createUuid(), .folderName = QStringLiteral("甲"),
                                  .path = QStringLiteral("/cases/甲")};
    DeliveryStoreTestAccess::setCaseIndex(*store, {candidate}, QStringLiteral("/cases"));
    awaitTask(store->selectCaseCandidate(candidate, task.id));
    EXPECT_EQ(store->tasks().first().matchBasis, CaseMatchBasis::manualSelection);
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
    EXPECT_FALSE(QFile::exists(folders.dataFolder() + QStringLiteral("/case-directory-bindings-v1.json")));
    EXPECT_EQ(auditLogOf(folders).size(), 1);
}

TEST(CaseFolderSelectionTest, FailedTaskSaveKeepsTheBindingAndPublishesNothing)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1);
    const auto store = folders.makeStore({task});
    const CaseCandidate candidate{.id = QUuid::createUuid(), .folderName = QStringLiteral("甲"),
                                  .path = QStringLiteral("/cases/甲")};
    DeliveryStoreTestAccess::setCaseIndex(*store, {candidate}, QStringLiteral("/cases"));
    // The task file's place is taken by a folder, so only the task save fails.
    ASSERT_TRUE(QDir().mkpath(folders.taskFile()));
    // A file inside keeps the folder from being removed or replaced the way an empty one could be.
    writeTestFile(folders.taskFile() + QStringLiteral("/occupied"), "x");

    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->selectCaseCandidate(candidate, task.id)),
              ReviewCase::persistenceFailed);
    // The store must show its old tasks and the unconfirmed candidate, so memory changes only
    // after the task file has been written.
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
    EXPECT_EQ(store->caseCandidates(), QList<CaseCandidate>{candidate});
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
    const QList<CaseDirectoryBinding> bindings = awaitTask(
        JSONCaseDirectoryBindingStore(folders.dataFolder() + QStringLiteral("/case-directory-bindings-v1.json"))
            .loadBindings());
    // The binding is saved before the tasks, so it remains when the second save fails; code that
    // relies on bindings must allow for one whose task was never updated.
    EXPECT_EQ(bindings.size(), 1);

    // Typed names go through the same task save, and their failure must leave the task unchanged
    // as well.
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->supplementPartyNames(QStringLiteral("张三"), task.id)),
              ReviewCase::persistenceFailed);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
}

// supplement is not optional, because each row refuses typed names; the two actions differ only in
// whether a folder may still be chosen.
struct PartyRefusalRow {
    const char *name;
    DeliveryTaskStatus status;
    bool locked;
    ReviewCase supplement;
    std::optional<ReviewCase> selection; // nothing: the selection is accepted
};

// A downloaded task can still be given a folder, since its documents wait to be filed, but no new
// names. The locked row has a status that would otherwise allow both actions, so its error comes
// from the lock.
const PartyRefusalRow partyRefusalRows[] = {
    {"downloaded", DeliveryTaskStatus::downloaded, false, ReviewCase::taskNotAvailable, std::nullopt},
    {"completed", DeliveryTaskStatus::completed, false, ReviewCase::taskNotAvailable, ReviewCase::taskNotAvailable},
    {"ignored", DeliveryTaskStatus::ignored, false, ReviewCase::taskNotAvailable, ReviewCase::taskNotAvailable},
    {"lockedReview", DeliveryTaskStatus::pendingReview, true, ReviewCase::manualReviewLocked,
     ReviewCase::manualReviewLocked},
};

class PartyRefusalTest : public testing::TestWithParam<PartyRefusalRow> {};

TEST_P(PartyRefusalTest, RefusesByStatusAndLock)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1, GetParam().status);
    task.manualReviewLocked = GetParam().locked;
    const auto store = folders.makeStore({task}, false);
    const CaseCandidate candidate{.id = QUuid::createUuid(), .folderName = QStringLiteral("甲"),
                                  .path = QStringLiteral("/cases/甲")};
    DeliveryStoreTestAccess::setCaseIndex(*store, {candidate}, QStringLiteral("/cases"));

    // Runs first because it is refused in each row and so leaves the task as it was for the
    // selection below.
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->supplementPartyNames(QStringLiteral("张三"), task.id)),
              GetParam().supplement);
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->selectCaseCandidate(candidate, task.id)), GetParam().selection);
}

INSTANTIATE_TEST_SUITE_P(Rows, PartyRefusalTest, testing::ValuesIn(partyRefusalRows),
                         [](const testing::TestParamInfo<PartyRefusalRow> &info) { return info.param.name; });

class PartyBusyTest : public testing::TestWithParam<BusyFlagRow> {};

TEST_P(PartyBusyTest, BothOperationsRefuse)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1);
    const auto store = folders.makeStore({task});
    const CaseCandidate candidate{.id = QUuid::createUuid(), .folderName = QStringLiteral("甲"),
                                  .path = QStringLiteral("/cases/甲")};
    DeliveryStoreTestAccess::setCaseIndex(*store, {candidate}, QStringLiteral("/cases"));
    // Raised last, when task and candidate are in place, so that busy is the reason for the
    // refusal and not a missing candidate.
    GetParam().raise(*store);
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->supplementPartyNames(QStringLiteral("张三"), task.id)),
              ReviewCase::busy);
    EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->selectCaseCandidate(candidate, task.id)), ReviewCase::busy);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, PartyBusyTest, testing::ValuesIn(busyFlagRows), busyRowName);

TEST(PartyNamesInputTest, InputWithoutAFullNameIsRefusedEvenDuringADownload)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1);
    const auto store = folders.makeStore({task});
    // Puts the store in the middle of a download. The error below is still invalidPartyNames, so
    // the text is checked before the store's state.
    DeliveryStoreTestAccess::setActiveDownloadTaskID(*store, QUuid::createUuid());
    // Separators alone, a single character, and two general words, court and lawyer, that name no
    // party.
    for (const QString &input : {QStringLiteral("、、 ,"), QStringLiteral("张"), QStringLiteral("法院"),
                                 QStringLiteral("律师")}) {
        EXPECT_EQ(refusalOf<ReviewTaskActionError>(store->supplementPartyNames(input, task.id)),
                  ReviewCase::invalidPartyNames)
            << input.toStdString();
    }
    EXPECT_EQ(ReviewTaskActionError(ReviewCase::invalidPartyNames).message(),
              QStringLiteral("请输入完整的当事人姓名或单位名称，多个名称可用顿号分隔。"));
}

TEST(CandidateConfirmationTest, AddsUserEvidenceOncePerNumberBesideTheFolderNamesOwn)
{
    const CaseCandidate candidate{
        .id = QUuid::createUuid(),
        .folderName = QStringLiteral("(2024)京0105民初100号张三"),
        .path = QStringLiteral("/cases/a"),
        .caseNumbers = {caseNumber},
        .caseNumberEvidence = {{.caseNumber = caseNumber,
                                .source = CaseNumberEvidenceSource::folderName,
                                .sourceName = QStringLiteral("(2024)京0105民初100号张三")},
                               // Another spelling of a user confirmation already held.
                               {.caseNumber = QStringLiteral("(2024) 京0105民初100号"),
                                .source = CaseNumberEvidenceSource::userConfirmed}},
        .partyNames = {QStringLiteral("张三")},
    };
    // The path agrees with the candidate's but the folder name does not, and the confirmation
    // applies all the same. Of the two numbers one is already on the candidate and one is new.
    const CaseDirectoryBinding binding{.directoryPath = QStringLiteral("/cases/a"),
                                       .folderName = QStringLiteral("a"),
                                       .caseNumbers = {caseNumber, QStringLiteral("（2024）京0105执1号")},
                                       .partyNames = {QStringLiteral("张三"), QStringLiteral("李四")}};

    const CaseCandidate confirmed = DeliveryStore::applyingConfirmation(candidate, binding);
    EXPECT_TRUE(confirmed.isUserConfirmed);
    EXPECT_EQ(confirmed.id, candidate.id);
    EXPECT_EQ(confirmed.caseNumbers, (QStringList{caseNumber, QStringLiteral("（2024）京0105执1号")}));
    EXPECT_EQ(confirmed.partyNames, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    // Two entries were there and one is added, for the second number. The first already has a user
    // confirmation, written with half-width brackets and a space, and the spellings count as the
    // same number.
    ASSERT_EQ(confirmed.caseNumberEvidence.size(), 3);
    EXPECT_EQ(confirmed.caseNumberEvidence.at(0).source, CaseNumberEvidenceSource::folderName);
    // The older confirmation keeps its own spelling; it is not rewritten to the binding's.
    EXPECT_EQ(confirmed.caseNumberEvidence.at(1), candidate.caseNumberEvidence.at(1));
    EXPECT_EQ(confirmed.caseNumberEvidence.at(2).caseNumber, QStringLiteral("（2024）京0105执1号"));
    // Applying the binding again changes nothing, so repeated indexing runs cannot pile up
    // evidence.
    EXPECT_EQ(DeliveryStore::applyingConfirmation(confirmed, binding), confirmed);

    const CaseCandidate other{.id = QUuid::createUuid(), .path = QStringLiteral("/cases/b")};
    // The binding is applied just to the chosen candidate, so the function can be run over a whole
    // list and leaves the others as they are.
    EXPECT_EQ(DeliveryStore::confirmedCandidate(other, candidate, binding), other);
    EXPECT_EQ(DeliveryStore::confirmedCandidate(candidate, candidate, binding), confirmed);
}

} // namespace
