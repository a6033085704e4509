/*
 * Drives the store action that renders the text of a set-aside court message as a PDF and archives
 * it in the matched case folder. The action tests seed one ignored message task, with or without a
 * settled case folder, await the action, and then compare the task in memory with the download
 * state, the saved tasks, the folder contents and the audit lines. Failures are provoked by a
 * refused save, a missing folder, a missing message row, or a change made while the body loads. A
 * table-driven suite at the end asks only the eligibility question and runs no action.
 */
#include "common/AwaitTask.h"
#include "DownloadStoreFixture.h"
#include "HeldConcurrentPool.h"
#include "common/MessagesDatabaseFixture.h"

#include "common/TestSupport.h"
#include "model/CourtDownloadError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

// Compared word for word with the published failure, so the store's wording and this text must
// change together.
const QString noFolderRefusal = QStringLiteral("尚未形成已授权的唯一案件目录，未制作 PDF、未归档。");
const QString actionNote =
    QStringLiteral("用户人工审阅完整短信正文后选择制作归档 PDF；正在执行安全生成与唯一目录归档。");

// The case number is taken from makeTask(second), so the text names the same case as that task.
// The optional is dereferenced unchecked, which requires makeTask to set a number.
QString bodyFor(int second)
{
    return QStringLiteral("【北京市朝阳区人民法院】%1张三：请于2024年3月5日到本院第一法庭参加庭审。")
        .arg(*makeTask(second).caseNumber);
}

class MessagePDFActionTest : public testing::Test, public DownloadStoreFixture
{
protected:
    // A set-aside Messages notice whose case folder is unique and authorised.
    std::unique_ptr<DeliveryStore> storeWithSettledFolder(DeliveryTask task)
    {
        // The folder is the one for task 1 whatever task is passed in, so callers seed task 1.
        const QString folder = makeCaseFolder(1);
        auto store = makeDownloadStore({task});
        authorizeCaseRoot(*store);
        // The match is written into the store's own task. The caller's copy stays without a
        // folder, which is why the tests read the settled version back through current().
        awaitTask(DeliveryStoreTestAccess::updateTask(*store, task.id, [folder](DeliveryTask &changed) {
            changed.matchedCasePath = folder;
            changed.matchBasis = CaseMatchBasis::caseNumber;
        }));
        return store;
    }

    // Returns a copy. An unknown id records a test failure and yields a default task, so the test
    // carries on without reading an empty optional.
    DeliveryTask current(const DeliveryStore &store, const QUuid &id) const
    {
        const std::optional<DeliveryTask> found = store.task(id);
        EXPECT_TRUE(found.has_value());
        return found.value_or(DeliveryTask{});
    }
};

TEST_F(MessagePDFActionTest, RendersTheReadBodyAndArchivesItIntoTheCaseFolder)
{
    const DeliveryTask task = ignoredMessageTask(1, bodyFor(1));
    const auto store = storeWithSettledFolder(task);
    ASSERT_TRUE(store->canMakeMessagePDF(current(*store, task.id)));

    awaitTask(store->makeMessagePDFAndArchive(task.id));

    const DeliveryTask done = current(*store, task.id);
    EXPECT_EQ(done.status, DeliveryTaskStatus::completed) << done.auditNote.toStdString();
    // The title names the file: it is followed by （短信送达）.pdf, as the folder listing below shows.
    // This one is supplied by the action; a title already on the task wins, see the next test.
    EXPECT_EQ(done.messageDocumentTitle, QStringLiteral("短信式法院文书"));
    // Once the PDF exists the text is dropped from the task, and its entry among the loaded body
    // states goes too.
    EXPECT_FALSE(done.messageBody.has_value());
    EXPECT_TRUE(store->preliminarilyIgnoredTasks().isEmpty());
    EXPECT_FALSE(store->messageBodyStates().contains(task.id));
    // Comparing the whole listing also proves that no second or temporary file is left in the case
    // folder.
    EXPECT_EQ(folderContents(caseFolder(1)).keys(), QStringList{QStringLiteral("短信式法院文书（短信送达）.pdf")});
    EXPECT_EQ(savedTasks(), store->tasks());
    const QList<AuditLine> lines = auditLines(auditEvents(), task.id);
    // Guards the four indexed reads below. Later audit lines are allowed, but the first four must
    // come in this order: download planned, PDF generated, archive planned, document archived.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(0).kind, AuditEventKind::downloadPlanned);
    EXPECT_EQ(lines.at(1), (AuditLine{AuditEventKind::messagePDFGenerated, AuditOutcome::succeeded,
                                      QStringLiteral("短信式法院文书（短信送达）.pdf")}));
    EXPECT_EQ(lines.at(2).kind, AuditEventKind::archivePlanned);
    EXPECT_EQ(lines.at(3).kind, AuditEventKind::documentArchived);
}

TEST_F(MessagePDFActionTest, TitleAlreadySetIsKept)
{
    DeliveryTask task = ignoredMessageTask(1, bodyFor(1));
    task.messageDocumentTitle = QStringLiteral("开庭通知");
    const auto store = storeWithSettledFolder(task);

    awaitTask(store->makeMessagePDFAndArchive(task.id));

    const DeliveryTask done = current(*store, task.id);
    EXPECT_EQ(done.messageDocumentTitle, QStringLiteral("开庭通知"));
    EXPECT_EQ(folderContents(caseFolder(1)).keys(), QStringList{QStringLiteral("开庭通知（短信送达）.pdf")});
}

TEST_F(MessagePDFActionTest, SaveFailureKeepsTheTaskSetAsideInMemoryAndOnDisk)
{
    const DeliveryTask task = ignoredMessageTask(1, bodyFor(1));
    const auto store = storeWithSettledFolder(task);
    // Taken from the store and not from `task`, because only the store's version carries the
    // matched folder.
    const DeliveryTask before = current(*store, task.id);
    // Set after the folder is settled, since that update saves as well and would use up the one
    // failure. The save that fails is therefore the first one the action makes.
    taskStore->failingSaves = 1;

    awaitTask(store->makeMessagePDFAndArchive(task.id));

    EXPECT_EQ(store->downloadState(task.id),
              CourtDownloadState::failed(QStringLiteral("制作指令未能保存，本次没有生成 PDF 或归档。"), true));
    EXPECT_EQ(current(*store, task.id), before);
    // Memory and saved tasks must agree after the failure, otherwise a restart would show another
    // state than the running store.
    EXPECT_EQ(savedTasks(), store->tasks());
    EXPECT_TRUE(current(*store, task.id).isPreliminarilyIgnored());
    EXPECT_TRUE(auditLines(auditEvents(), task.id).isEmpty());
}

TEST_F(MessagePDFActionTest, FolderNotSettledIsRefusedAndTheTaskStaysIgnored)
{
    const DeliveryTask task = ignoredMessageTask(1, bodyFor(1));
    const auto store = makeDownloadStore({task});
    // Eligibility holds without a case folder, so the refusal below comes from the folder check
    // inside the action.
    ASSERT_TRUE(store->isMessagePDFEligible(task));

    awaitTask(store->makeMessagePDFAndArchive(task.id));

    EXPECT_EQ(store->downloadState(task.id), CourtDownloadState::failed(noFolderRefusal, true));
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
    EXPECT_TRUE(auditLines(auditEvents(), task.id).isEmpty());
}

TEST_F(MessagePDFActionTest, UnreadableBodyIsRefusedWithTheLoadersOwnReason)
{
    DeliveryTask task = ignoredMessageTask(1, QString());
    // With no source text on the task, the action has to read the body from the Messages database.
    // That database gets a handle but no message row, so the read finds nothing for this task.
    task.sourceMessageBody.reset();
    MessagesDatabaseFixture database(folders.messagesDatabase());
    database.addHandle(1, QStringLiteral("12368"));
    const auto store = storeWithSettledFolder(task);

    awaitTask(store->makeMessagePDFAndArchive(task.id));

    const MessageBodyLoadState body = store->messageBodyState(task.id);
    ASSERT_EQ(body.kind, MessageBodyLoadState::Kind::unavailable);
    // The loader's reason is passed on unchanged as the download failure, so the expected text is
    // read from the body state.
    EXPECT_EQ(store->downloadState(task.id), CourtDownloadState::failed(body.text, true));
    EXPECT_TRUE(current(*store, task.id).isPreliminarilyIgnored());
}

TEST_F(MessagePDFActionTest, TaskFinallyIgnoredWhileItsBodyLoadsEndsTheActionSilently)
{
    DeliveryTask task = ignoredMessageTask(1, QString());
    task.sourceMessageBody.reset();
    MessagesDatabaseFixture database(folders.messagesDatabase());
    database.addHandle(1, QStringLiteral("12368"));
    database.addMessage({.rowID = task.messageID, .handleID = 1, .date = 700000000, .text = bodyFor(1)});
    const auto store = storeWithSettledFolder(task);

    // Held before the action starts, so that its body read cannot finish until release(). The
    // assertion on the loading state confirms that the action really is waiting there.
    HeldConcurrentPool pool;
    QCoro::Task<> action = store->makeMessagePDFAndArchive(task.id);
    ASSERT_EQ(store->messageBodyState(task.id).kind, MessageBodyLoadState::Kind::loading);
    const QDateTime ignoredAt = QDateTime::currentDateTimeUtc();
    // This update completes while the body read is still held, so the action resumes with a task
    // that has changed under it.
    awaitTask(DeliveryStoreTestAccess::updateTask(*store, task.id,
                                                  [ignoredAt](DeliveryTask &changed) { changed.finalIgnoredAt = ignoredAt; }));
    // Must come before the action is awaited, or the wait would never end.
    pool.release();
    awaitTask(std::move(action));

    // Idle and not failed: the user has already dismissed the task, so no error is shown, and no
    // title or audit line is left behind.
    EXPECT_EQ(store->downloadState(task.id), CourtDownloadState::idle());
    const DeliveryTask after = current(*store, task.id);
    EXPECT_EQ(after.status, DeliveryTaskStatus::ignored);
    EXPECT_EQ(after.finalIgnoredAt, ignoredAt);
    EXPECT_FALSE(after.messageDocumentTitle.has_value());
    EXPECT_TRUE(auditLines(auditEvents(), task.id).isEmpty());
}

// Who may be offered the action at all.
struct EligibilityRow {
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Changes the task, the store, or neither, before the question is asked.
    std::function<void(DeliveryTask &, DeliveryStore &)> arrange;
    bool eligible;
};

// The first row is the unchanged baseline, and each later row alters one thing. Managing local
// data is the one store state listed here that does not block the action.
const EligibilityRow eligibilityRows[] = {
    {"setAsideMessage", [](DeliveryTask &, DeliveryStore &) {}, true},
    {"whileLocalDataIsManaged",
     [](DeliveryTask &, DeliveryStore &store) { DeliveryStoreTestAccess::setManagingLocalData(store, true); }, true},
    {"pastedText", [](DeliveryTask &task, DeliveryStore &) { task.source = DeliveryTaskSource::pastedText; }, false},
    {"pastedIdentity", [](DeliveryTask &task, DeliveryStore &) { task.messageID = -17; }, false},
    {"finallyIgnored",
     [](DeliveryTask &task, DeliveryStore &) { task.finalIgnoredAt = QDateTime::currentDateTimeUtc(); }, false},
    {"joinedIntoAnother", [](DeliveryTask &task, DeliveryStore &) { task.mergedIntoMessageID = 7; }, false},
    {"readyToDownload", [](DeliveryTask &task, DeliveryStore &) { task.status = DeliveryTaskStatus::readyToDownload; },
     false},
    {"downloadRunning",
     [](DeliveryTask &, DeliveryStore &store) {
         // A fresh random id matches no task, so a download of some other task is enough to block
         // this one.
         DeliveryStoreTestAccess::setActiveDownloadTaskID(store, QUuid::createUuid());
     },
     false},
    {"archiveRunning",
     [](DeliveryTask &, DeliveryStore &store) {
         DeliveryStoreTestAccess::setActiveArchiveTaskID(store, QUuid::createUuid());
     },
     false},
    {"processingRun", [](DeliveryTask &, DeliveryStore &store) { DeliveryStoreTestAccess::setProcessing(store, true); },
     false},
    {"syncing",
     [](DeliveryTask &, DeliveryStore &store) {
         DeliveryStoreTestAccess::setSyncState(store, DeliverySyncState::syncing());
     },
     false},
    {"reindexing",
     [](DeliveryTask &, DeliveryStore &store) {
         DeliveryStoreTestAccess::setCaseDirectoryState(store, ServiceConnectionState::checking());
     },
     false},
    {"scanningSummonses",
     [](DeliveryTask &, DeliveryStore &store) { DeliveryStoreTestAccess::setScanningArchivedSummons(store, true); },
     false},
};

class MessagePDFEligibilityTest : public MessagePDFActionTest, public testing::WithParamInterface<EligibilityRow>
{
};

TEST_P(MessagePDFEligibilityTest, OffersTheActionOnlyForASetAsideMessageWhileNothingRuns)
{
    DeliveryTask task = ignoredMessageTask(1, bodyFor(1));
    // The store is empty: the answer depends on the task passed in and on the store's running
    // state, not on the task being listed.
    const auto store = makeDownloadStore({});
    GetParam().arrange(task, *store);
    EXPECT_EQ(store->isMessagePDFEligible(task), GetParam().eligible);
}

INSTANTIATE_TEST_SUITE_P(Rows, MessagePDFEligibilityTest, testing::ValuesIn(eligibilityRows),
                         [](const testing::TestParamInfo<EligibilityRow> &info) { return info.param.name; });

} // namespace
