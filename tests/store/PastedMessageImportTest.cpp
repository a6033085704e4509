/*
 * Checks how a pasted court message becomes a delivery task, and how pasted text completes a task
 * already under review. Each test builds a store on its own StoreFolders, awaits
 * importPastedMessage or supplementReviewTaskMessage, then compares the published tasks, the
 * selection, the task file and the audit log. The identity tests come first, because a paste has
 * no message ID of its own and the number derived from its text is what recognises a repeat.
 * Fixtures put a single case folder in the index, so the case number in the text decides between a
 * unique match and none. Refusals are read through refusalOf and must leave all that state as it
 * was.
 */
#include "ReviewActionSupport.h"

#include "intake/TextDeliveryClassifier.h"
#include "matching/PastedMessageIdentity.h"
#include "model/PastedMessageImportError.h"

#include <limits>

namespace {

using ::PrintTo;

using ImportCase = PastedMessageImportError::Case;

// This number appears both in linkedText() and in the fixture's candidate, which is what makes the
// match unique. Changing it in one of the two places would turn the ready tasks into review items.
const QString caseNumber = QStringLiteral("（2024）京0105民初100号");
// The same name that the sample messages carry inside 【】, so tests can check that the court was
// read from the text.
const QString court = QStringLiteral("北京市朝阳区人民法院");
const QDateTime pastedAt(QDate(2024, 5, 7), QTime(9, 30), QTimeZone::utc());

// Holds a court, a case number and a link, which is enough for a ready task when the index has the
// folder. There is exactly one blank before the link, and the layout tests replace it with other
// blanks.
QString linkedText()
{
    return QStringLiteral("【北京市朝阳区人民法院】") + caseNumber + QStringLiteral("张三：请查收送达文书 ") + deliveryLink();
}

// Neither a link nor a body-only notice.
QString plainText()
{
    // The number ends in 200初 rather than 100初, so it also fails to match the fixture's candidate.
    return QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初200号案件已受理。");
}

// Pins the derivation itself: the first eight digest bytes, read with the highest byte first, form
// a signed 64-bit number. Here 0xba7816bf8f01cfea becomes -5010229573455851542. IDs are saved with
// the tasks, so another derivation would no longer recognise messages pasted earlier.
TEST(PastedMessageIdentityTest, KnownDigestGivesKnownNegativeID)
{
    // SHA-256("abc") begins ba 78 16 bf 8f 01 cf ea; its top bit is already set.
    EXPECT_EQ(PastedMessageIdentity::messageID(QStringLiteral("abc")), Q_INT64_C(-5010229573455851542));
    // Blanks at both ends are dropped before hashing, including the ideographic space U+3000.
    EXPECT_EQ(PastedMessageIdentity::messageID(QStringLiteral(" \n abc\t\u3000")), Q_INT64_C(-5010229573455851542));
    // Blanks inside the text still count: "a b c" must not collapse to "abc". What is ignored is
    // the kind and length of a run of blanks, not its presence.
    EXPECT_NE(PastedMessageIdentity::messageID(QStringLiteral("a b c")), Q_INT64_C(-5010229573455851542));
}

TEST(PastedMessageIdentityTest, BlanksAndLineBreaksDoNotChangeTheIdentityAndTheTopBitIsAlwaysSet)
{
    // The reference value, taken from the text with its single plain space.
    const qint64 identity = PastedMessageIdentity::messageID(linkedText());
    QString laidOut = linkedText();
    // One space becomes five characters, a line break, a tab and two spaces, yet the run must
    // count as the same single separator.
    laidOut.replace(QLatin1Char(' '), QStringLiteral("\r\n\t  "));
    EXPECT_EQ(PastedMessageIdentity::messageID(QStringLiteral("\n") + laidOut + QStringLiteral("  ")), identity);
    // "" and "x": digests whose first byte has the top bit clear (e3…, 2d…) still give negative IDs.
    EXPECT_LT(PastedMessageIdentity::messageID(QString()), 0);
    // Forcing the top bit keeps the result below zero whatever the digest is: a first byte of
    // 0x2d, binary 00101101, becomes 0xad.
    EXPECT_LT(PastedMessageIdentity::messageID(QStringLiteral("x")), 0);
    EXPECT_LT(identity, 0);
}

// Base fixture: a saving store with one case folder in its index. Tests that need other tasks
// replace the store, and the replacement does not get this index.
class PastedMessageTest : public testing::Test
{
protected:
    // Reads tasks when it builds the store, so a derived fixture has to fill that list before
    // calling this.
    void SetUp() override
    {
        store = folders.makeStore(tasks);
        // Puts the candidate straight into the index, so matching works without a real folder at
        // /cases.
        DeliveryStoreTestAccess::setCaseIndex(*store, {candidate}, caseRoot);
    }

    const QString caseRoot = QStringLiteral("/cases");
    // The path is the case root plus the folder name, and a matched task must carry exactly this
    // path.
    const CaseCandidate candidate{.id = QUuid::createUuid(),
                                  .folderName = caseNumber + QStringLiteral("张三"),
                                  .path = QStringLiteral("/cases/") + caseNumber + QStringLiteral("张三"),
                                  .caseNumbers = {caseNumber}};
    QList<DeliveryTask> tasks;
    StoreFolders folders;
    // Declared after folders, so it is destroyed first and never outlives the folders object it
    // was made from.
    std::unique_ptr<DeliveryStore> store;
};

// Follows one successful import through each place it leaves a trace: the result, the published
// task, the selection, the audit log and the task file.
TEST_F(PastedMessageTest, LinkedMessageWithUniqueMatchIsReadyAndSurvivesARestart)
{
    const PastedMessageImportResult result = awaitTask(store->importPastedMessage(linkedText(), pastedAt));
    EXPECT_FALSE(result.wasDuplicate);
    EXPECT_EQ(result.status, DeliveryTaskStatus::readyToDownload);
    // Fatal on purpose, since first() on an empty list is undefined.
    ASSERT_EQ(store->tasks().size(), 1);
    const DeliveryTask task = store->tasks().first();
    EXPECT_EQ(task.id, result.taskID);
    EXPECT_EQ(store->selectedTaskID(), result.taskID);
    // The task takes the identity derived from the text as its message ID, and the audit event
    // below repeats it as the row ID.
    EXPECT_EQ(task.messageID, PastedMessageIdentity::messageID(linkedText()));
    EXPECT_EQ(task.source, DeliveryTaskSource::pastedText);
    EXPECT_EQ(task.receivedAt, pastedAt);
    EXPECT_EQ(task.matchedCasePath, candidate.path);
    EXPECT_EQ(task.sourceMessageBody, linkedText());
    // The note has to tell a pasted message from a synchronised one, so the prefix is required and
    // the sync wording is ruled out.
    EXPECT_TRUE(task.auditNote.startsWith(QStringLiteral("粘贴导入："))) << task.auditNote.toStdString();
    EXPECT_FALSE(task.auditNote.contains(QStringLiteral("同步导入")));

    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().kind, AuditEventKind::pastedMessageImported);
    EXPECT_EQ(log.first().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(log.first().taskID, task.id);
    EXPECT_EQ(log.first().messageRowID, task.messageID);
    EXPECT_EQ(log.first().caseNumber, caseNumber);
    // One candidate carries the number, so the count is 1 and the basis is the case number.
    EXPECT_EQ(log.first().matchCount, 1);
    EXPECT_EQ(log.first().matchBasis, CaseMatchBasis::caseNumber);

    // The negative identity comes back exactly from the task file.
    const auto restarted = restartedStore(folders);
    ASSERT_EQ(restarted->tasks().size(), 1);
    EXPECT_EQ(restarted->tasks().first().messageID, task.messageID);
    EXPECT_EQ(restarted->tasks().first().source, DeliveryTaskSource::pastedText);
    EXPECT_EQ(restarted->tasks().first().originalURL, task.originalURL);
}

// A repeat is found by the identity of the text, so neither new line breaks nor a later paste time
// creates a second task.
TEST_F(PastedMessageTest, SameTextPastedAgainWithOtherBlanksGivesTheFirstTaskAndSavesNothing)
{
    const PastedMessageImportResult first = awaitTask(store->importPastedMessage(linkedText(), pastedAt));
    const QByteArray savedOnce = readTestFile(folders.taskFile());
    // Clears the selection the first import made. Otherwise the later check would pass even if the
    // duplicate path selected nothing.
    store->setSelectedTaskID(std::nullopt);

    QString laidOut = linkedText();
    laidOut.replace(QLatin1Char(' '), QStringLiteral("\n\n  "));
    // Pasted a day later, so a task rewritten with the new time would show up in the byte
    // comparison below.
    const PastedMessageImportResult second = awaitTask(
        store->importPastedMessage(QStringLiteral("  ") + laidOut + QStringLiteral("\n"), pastedAt.addDays(1)));
    EXPECT_TRUE(second.wasDuplicate);
    EXPECT_EQ(second.taskID, first.taskID);
    EXPECT_EQ(second.status, first.status);
    EXPECT_EQ(store->tasks().size(), 1);
    EXPECT_EQ(store->selectedTaskID(), first.taskID);
    // Equal bytes mean the repeat left the saved tasks, including the original receivedAt,
    // untouched.
    EXPECT_EQ(readTestFile(folders.taskFile()), savedOnce);

    // The repeat is still audited, as stopped and pointing at the first task. It has no match
    // count, because no matching took place for it.
    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.at(1).kind, AuditEventKind::pastedMessageImported);
    EXPECT_EQ(log.at(1).outcome, AuditOutcome::stopped);
    EXPECT_EQ(log.at(1).taskID, first.taskID);
    EXPECT_FALSE(log.at(1).matchCount.has_value());
}

// The second way to be a duplicate: the text is new, but its link already belongs to a task. The
// makeTask default link is the one linkedText() carries.
TEST_F(PastedMessageTest, OtherTextWithTheLinkOfACompletedTaskIsThatTask)
{
    DeliveryTask completed = makeTask(1, DeliveryTaskStatus::completed);
    store = folders.makeStore({completed});
    const PastedMessageImportResult result = awaitTask(store->importPastedMessage(linkedText(), pastedAt));
    EXPECT_TRUE(result.wasDuplicate);
    EXPECT_EQ(result.taskID, completed.id);
    EXPECT_EQ(result.status, DeliveryTaskStatus::completed);
    EXPECT_EQ(store->tasks().size(), 1);
    // Building a store writes no task file, so its absence shows that the duplicate path saved
    // nothing.
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().outcome, AuditOutcome::stopped);
    EXPECT_EQ(log.first().taskID, completed.id);
    // The event carries the existing task's message ID, not the identity of the text just pasted.
    EXPECT_EQ(log.first().messageRowID, completed.messageID);
}

// A user who pastes a message expects to see it handled, so text with nothing to download goes to
// review instead of being ignored.
TEST_F(PastedMessageTest, MessageWithoutLinkOrNoticeBecomesAReviewItemNeverIgnored)
{
    // Guards the premise: if the classifier took this text for a notice, the test would no longer
    // cover the plain case.
    ASSERT_FALSE(TextDeliveryClassifier::documentTitle(plainText()));
    const PastedMessageImportResult result = awaitTask(store->importPastedMessage(plainText(), pastedAt));
    EXPECT_EQ(result.status, DeliveryTaskStatus::pendingReview);
    const DeliveryTask task = store->tasks().first();
    EXPECT_EQ(task.status, DeliveryTaskStatus::pendingReview);
    EXPECT_FALSE(task.originalURL);
    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().outcome, AuditOutcome::stopped);
    // Zero rather than no value: matching did run, and no candidate has the number from the text.
    EXPECT_EQ(log.first().matchCount, 0);
}

// Text without recognisable court details is still imported for review, but it is not kept as the
// source body. Supplementing a task with the same words is refused with noNewInformation instead.
TEST_F(PastedMessageTest, UnreadableTextKeepsAnEmptyStoredBody)
{
    const PastedMessageImportResult result =
        awaitTask(store->importPastedMessage(QStringLiteral("Hello there"), pastedAt));
    EXPECT_EQ(result.status, DeliveryTaskStatus::pendingReview);
    EXPECT_EQ(store->tasks().first().sourceMessageBody, QString());
}

TEST_F(PastedMessageTest, InMemoryStorePublishesAndAuditsWithoutSaving)
{
    // The false makes a store that does not save. Tasks and selection are still published and the
    // audit log is still written.
    store = folders.makeStore({}, false);
    const PastedMessageImportResult result = awaitTask(store->importPastedMessage(linkedText(), pastedAt));
    EXPECT_EQ(store->tasks().size(), 1);
    EXPECT_EQ(store->selectedTaskID(), result.taskID);
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
    EXPECT_EQ(auditLogOf(folders).size(), 1);
}

// Saving comes before publishing, so a failed save must leave tasks, selection and sync state
// alone in both operations.
TEST_F(PastedMessageTest, FailedSaveChangesNothing)
{
    DeliveryTask existing = makeTask(1, DeliveryTaskStatus::pendingReview);
    // Without a link of its own, the task neither makes the paste a duplicate nor already knows
    // the pasted link, so both calls get as far as the save.
    existing.originalURL.reset();
    store = folders.makeStore({existing});
    // Puts a plain file where the data folder belongs, so nothing can be created below that path.
    writeTestFile(folders.dataFolder(), "not a folder");

    EXPECT_EQ(refusalOf<PastedMessageImportError>(store->importPastedMessage(linkedText(), pastedAt)),
              ImportCase::persistenceFailed);
    EXPECT_EQ(refusalOf<PastedMessageImportError>(store->supplementReviewTaskMessage(existing.id, linkedText())),
              ImportCase::persistenceFailed);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{existing});
    EXPECT_EQ(store->selectedTaskID(), existing.id);
    // No audit was attempted: a try would have failed on the blocked folder and been published.
    EXPECT_NE(store->auditConnectionState().kind, ServiceConnectionState::Kind::failed);
    EXPECT_EQ(store->syncState(), DeliverySyncState::idle());
}

TEST_F(PastedMessageTest, BlankTextIsRefusedByBothBeforeAnythingElse)
{
    // With a busy flag up, getting emptyText shows that the blank check comes before the busy
    // check.
    DeliveryStoreTestAccess::setProcessing(*store, true);
    const QString blank = QStringLiteral(" \n\t\u3000\r\n");
    EXPECT_EQ(refusalOf<PastedMessageImportError>(store->importPastedMessage(blank, pastedAt)), ImportCase::emptyText);
    // The random ID belongs to no task, so this also places the blank check before the task
    // lookup.
    EXPECT_EQ(refusalOf<PastedMessageImportError>(store->supplementReviewTaskMessage(QUuid::createUuid(), blank)),
              ImportCase::emptyText);
    EXPECT_EQ(PastedMessageImportError(ImportCase::emptyText).message(), QStringLiteral("请先粘贴完整的 12368 短信。"));
}

class PastedMessageBusyTest : public testing::TestWithParam<BusyFlagRow> {};

// Runs once for each row of busyFlagRows. Both texts would be accepted by an idle store, so the
// refusal can come only from the raised flag.
TEST_P(PastedMessageBusyTest, BothOperationsRefuseAndChangeNothing)
{
    StoreFolders folders;
    DeliveryTask review = makeTask(1, DeliveryTaskStatus::pendingReview);
    review.originalURL.reset();
    const auto store = folders.makeStore({review});
    GetParam().raise(*store);
    EXPECT_EQ(refusalOf<PastedMessageImportError>(store->importPastedMessage(plainText(), pastedAt)),
              ImportCase::busy);
    EXPECT_EQ(refusalOf<PastedMessageImportError>(store->supplementReviewTaskMessage(review.id, linkedText())),
              ImportCase::busy);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{review});
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
    EXPECT_EQ(PastedMessageImportError(ImportCase::busy).message(),
              QStringLiteral("当前正在同步、下载或归档，请完成后再导入短信。"));
}

// The row name becomes the test name suffix, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PastedMessageBusyTest, testing::ValuesIn(busyFlagRows), busyRowName);

// These two flags are not among the busy ones for a paste. A refusal would throw out of awaitTask
// and fail the test.
TEST(PastedMessageScanTest, ArchivedSummonsScanDoesNotBlockAPaste)
{
    StoreFolders folders;
    const auto store = folders.makeStore();
    DeliveryStoreTestAccess::setScanningArchivedSummons(*store, true);
    DeliveryStoreTestAccess::setManagingLocalData(*store, true);
    EXPECT_FALSE(awaitTask(store->importPastedMessage(plainText(), pastedAt)).wasDuplicate);
}

// A review item whose own message had no link.
class MessageSupplementTest : public PastedMessageTest
{
protected:
    // Prepares the task first and calls the base last, because the base copies tasks into the
    // store. Later changes to review do not reach that store, so tests that change it build a new
    // one.
    void SetUp() override
    {
        review.originalURL.reset();
        // Left empty so that a court name found later must have come from the added text.
        review.courtName.reset();
        review.caseNumber = caseNumber;
        review.reviewReason = QStringLiteral("短信原文中未识别到可用的法院送达链接");
        tasks = {review};
        PastedMessageTest::SetUp();
    }

    DeliveryTask review = makeTask(1, DeliveryTaskStatus::pendingReview);
};

// The added text fills in what was missing, and the task is matched again with its new details. It
// remains the same task, keeping its ID, message ID and time of receipt.
TEST_F(MessageSupplementTest, AddedLinkMakesTheTaskReadyAndSurvivesARestart)
{
    const PastedMessageImportResult result = awaitTask(store->supplementReviewTaskMessage(review.id, linkedText()));
    EXPECT_EQ(result, (PastedMessageImportResult{.taskID = review.id,
                                                 .status = DeliveryTaskStatus::readyToDownload,
                                                 .wasDuplicate = false}));
    const DeliveryTask task = store->tasks().first();
    EXPECT_EQ(task.originalURL, deliveryLink());
    EXPECT_EQ(task.courtName, court);
    // Unlike an import, a supplement does not derive an identity from the pasted text.
    EXPECT_EQ(task.messageID, review.messageID);
    EXPECT_EQ(task.receivedAt, review.receivedAt);
    EXPECT_EQ(task.matchedCasePath, candidate.path);
    EXPECT_FALSE(task.reviewReason);
    EXPECT_EQ(task.auditNote, QStringLiteral("人工补充短信后形成唯一案件匹配；尚未下载或归档。"));
    EXPECT_EQ(store->selectedTaskID(), review.id);

    const QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 1);
    // Recorded as a case match decision, not as a pasted message import.
    EXPECT_EQ(log.first().kind, AuditEventKind::caseMatchEvaluated);
    EXPECT_EQ(log.first().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(log.first().messageRowID, review.messageID);
    EXPECT_EQ(log.first().matchCount, 1);

    const auto restarted = restartedStore(folders);
    EXPECT_EQ(taskIn(restarted->tasks(), review.id).originalURL, deliveryLink());
    EXPECT_EQ(taskIn(restarted->tasks(), review.id).status, DeliveryTaskStatus::readyToDownload);
}

TEST_F(MessageSupplementTest, StillUnmatchedTaskNotesItsNewReason)
{
    // An empty index leaves no folder to match, so the task has to stay under review.
    DeliveryStoreTestAccess::setCaseIndex(*store, {}, caseRoot);
    // Accepted although it has no link, since it brings the court name that the task lacks.
    awaitTask(store->supplementReviewTaskMessage(review.id, plainText()));
    const DeliveryTask task = store->tasks().first();
    EXPECT_EQ(task.status, DeliveryTaskStatus::pendingReview);
    ASSERT_TRUE(task.reviewReason);
    EXPECT_EQ(task.auditNote, QStringLiteral("已补充短信信息；仍需处理：") + *task.reviewReason + QStringLiteral("。"));
    EXPECT_EQ(auditLogOf(folders).first().outcome, AuditOutcome::stopped);
}

// One refused supplement. prepare changes the task and may add others before the store is built;
// text is a function, so the message is made when the row runs.
struct SupplementRefusalRow {
    const char *name;
    std::function<void(DeliveryTask &review, QList<DeliveryTask> &others)> prepare;
    std::function<QString()> text;
    ImportCase expected;
};

// The first two rows use text that would otherwise be accepted, so the task's own state causes the
// refusal. The others start from a task open to change and fail on what the text says.
const SupplementRefusalRow supplementRefusalRows[] = {
    {"lockedForManualHandling", [](DeliveryTask &review, QList<DeliveryTask> &) { review.manualReviewLocked = true; },
     linkedText, ImportCase::reviewTaskNotAvailable},
    {"noLongerUnderReview",
     [](DeliveryTask &review, QList<DeliveryTask> &) { review.status = DeliveryTaskStatus::readyToDownload; },
     linkedText, ImportCase::reviewTaskNotAvailable},
    {"unparseableText", [](DeliveryTask &, QList<DeliveryTask> &) {}, [] { return QStringLiteral("Hello there"); },
     ImportCase::noNewInformation},
    {"sameCourtNumberAndLink",
     [](DeliveryTask &review, QList<DeliveryTask> &) {
         // The test body has already set the case number, so court, number and link now all equal
         // those in the text.
         review.courtName = court;
         review.originalURL = deliveryLink();
     },
     linkedText, ImportCase::noNewInformation},
    {"linkOfACompletedTask",
     [](DeliveryTask &, QList<DeliveryTask> &others) { others.append(makeTask(2, DeliveryTaskStatus::completed)); },
     linkedText, ImportCase::duplicateDelivery},
};

class MessageSupplementRefusalTest : public testing::TestWithParam<SupplementRefusalRow> {};

// Every row must leave tasks, selection, task file and audit log alone, whatever the reason for
// the refusal.
TEST_P(MessageSupplementRefusalTest, RefusesAndChangesNothing)
{
    StoreFolders folders;
    DeliveryTask review = makeTask(1, DeliveryTaskStatus::pendingReview);
    review.originalURL.reset();
    review.caseNumber = caseNumber;
    QList<DeliveryTask> others;
    // Must run before makeStore, which takes the tasks as they are at that moment.
    GetParam().prepare(review, others);
    const auto store = folders.makeStore(others + QList<DeliveryTask>{review});
    const QList<DeliveryTask> before = store->tasks();
    // Captured rather than assumed, because one row adds a second task that could be the selected
    // one.
    const std::optional<QUuid> selectedBefore = store->selectedTaskID();

    EXPECT_EQ(refusalOf<PastedMessageImportError>(store->supplementReviewTaskMessage(review.id, GetParam().text())),
              GetParam().expected);
    EXPECT_EQ(store->tasks(), before);
    EXPECT_EQ(store->selectedTaskID(), selectedBefore);
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MessageSupplementRefusalTest, testing::ValuesIn(supplementRefusalRows),
                         [](const testing::TestParamInfo<SupplementRefusalRow> &info) { return info.param.name; });

// A notice without a link is delivered by its own text. Once a link arrives the document comes
// from there, so the stored notice body and title are cleared.
TEST_F(MessageSupplementTest, LinkReplacesABodyOnlyNotice)
{
    review.messageBody = QStringLiteral("【北京市朝阳区人民法院】开庭通知书：请按时到庭。");
    review.messageDocumentTitle = QStringLiteral("开庭通知书");
    // The fixture's store still holds review as it was before these two fields were set.
    store = folders.makeStore({review});
    awaitTask(store->supplementReviewTaskMessage(review.id, linkedText()));
    const DeliveryTask task = store->tasks().first();
    EXPECT_EQ(task.originalURL, deliveryLink());
    EXPECT_FALSE(task.messageBody);
    EXPECT_FALSE(task.messageDocumentTitle);
    EXPECT_EQ(task.sourceMessageBody, linkedText());
}

// The reverse case: with no link in the text, the whole notice becomes the body, and the document
// name before the colon becomes the title.
TEST_F(MessageSupplementTest, NoticeTextWithoutLinkBecomesTheBodyAndTitle)
{
    const QString notice = QStringLiteral("【北京市朝阳区人民法院】开庭通知书：请按时到庭。");
    awaitTask(store->supplementReviewTaskMessage(review.id, notice));
    const DeliveryTask task = store->tasks().first();
    EXPECT_EQ(task.messageDocumentTitle, QStringLiteral("开庭通知书"));
    EXPECT_EQ(task.messageBody, notice);
    EXPECT_EQ(task.courtName, court);
}

// The names read from the new text replace the old ones only if there are any; an empty result
// must not erase what the task already knows.
TEST_F(MessageSupplementTest, EmptyPartyListKeepsTheTasksOwnNames)
{
    review.partyNames = QStringList{QStringLiteral("王五")};
    store = folders.makeStore({review});
    awaitTask(store->supplementReviewTaskMessage(review.id, linkedText()));
    EXPECT_EQ(store->tasks().first().partyNames, QStringList{QStringLiteral("王五")});
}

// Supplements follow the same rule as imports in a store that does not save: publish and audit,
// but write no task file.
TEST_F(MessageSupplementTest, InMemoryStorePublishesAndAuditsWithoutSaving)
{
    store = folders.makeStore({review}, false);
    awaitTask(store->supplementReviewTaskMessage(review.id, linkedText()));
    EXPECT_EQ(store->tasks().first().originalURL, deliveryLink());
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
    EXPECT_EQ(auditLogOf(folders).size(), 1);
}

} // namespace
