/*
 * Breaks archives after they have begun and checks that the failure shows in the store, the saved
 * task, the audit log and a restarted store. Each row of the first table damages files or arms a
 * failing save, then returns the message the store must show. A second table throws exceptions and
 * checks the category that DeliveryStore::archiveFailureCategory gives them, and a final test
 * calls recordArchiveFailure directly. The category settles whether a retry is allowed: transient
 * and unknown permit one, sourceSafety and targetSafety do not.
 */
#include "ArchiveStoreFixture.h"
#include "common/AwaitTask.h"

#include "common/TestSupport.h"
#include "model/ArchiveSourceResolutionError.h"
#include "model/CaseDocumentArchiveError.h"
#include "model/CorrectiveRearchiveError.h"
#include "model/DocumentFilingError.h"
#include "platform/files/FileSystemError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <stdexcept>

namespace {

using Category = CaseArchiveFailureCategory;

// Expected when the category permits a retry; stopNote is its counterpart otherwise. Both are
// compared word for word, so a changed wording in the store must be changed here too.
const QString retryNote = QStringLiteral("归档未完成；正式目录中的本次新建文件已回滚，可重新校验后重试。");
const QString stopNote = QStringLiteral("归档安全校验失败；自动重试已停止，暂存文书仍保留。");

// One way an archive fails after it began, and what a restart shows for it.
struct FailureRow {
    // Becomes the suffix of the GoogleTest name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char *name;
    // Breaks the run: gets the task and its case folder, returns the expected message.
    std::function<QString(ArchiveStoreFixture &, const DeliveryTask &, const QString &caseFolder)> breakRun;
    // The row does not state retryability separately, because the test derives it from this value.
    Category category;
    // A restart shows a text chosen by category, not the message breakRun returned: the transient
    // and unknown rows expect the same wording here although their errors differ.
    const char *restoredDetail;
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure output.
// Without it a row would be printed as raw bytes.
void PrintTo(const FailureRow &row, std::ostream *stream)
{
    *stream << row.name;
}

const FailureRow failureRows[] = {
    {"sourceChangedAfterDownload",
     [](ArchiveStoreFixture &, const DeliveryTask &task, const QString &) {
         // The file changes but the task keeps the digest it already had, so the comparison of the
         // two must fail.
         writeTestFile(*task.documents.first().localPath, QByteArrayLiteral("%PDF-1.7 altered"));
         return CaseDocumentArchiveError(CaseDocumentArchiveError::Case::sourceHashMismatch, task.documents.first().name)
             .message();
     },
     Category::sourceSafety, "上次归档未通过暂存文书安全校验，自动重试已停止；请转入人工处理。"},
    {"caseFolderReplacedByLink",
     [](ArchiveStoreFixture &fixture, const DeliveryTask &, const QString &caseFolder) {
         // The link leads to a folder inside the case root, so the refusal has to come from the
         // target being a link and not from leaving the root.
         const QString inside = fixture.caseRoot() + QStringLiteral("/别处");
         EXPECT_TRUE(QDir().mkpath(inside));
         // The real folder has to go first, since QFile::link does not replace an existing entry.
         EXPECT_TRUE(QDir(caseFolder).removeRecursively());
         EXPECT_TRUE(QFile::link(inside, caseFolder));
         return CaseDocumentArchiveError(CaseDocumentArchiveError::Case::unsafeTarget).message();
     },
     Category::targetSafety, "上次归档未通过案件目录安全校验；重新选择并索引案件根目录后可再次判断。"},
    {"caseFolderRemoved",
     [](ArchiveStoreFixture &, const DeliveryTask &, const QString &caseFolder) {
         // The index was built while this folder existed and still matches it, so the run gets
         // past the matching and fails on the missing target.
         EXPECT_TRUE(QDir(caseFolder).removeRecursively());
         return CaseDocumentArchiveError(CaseDocumentArchiveError::Case::targetMissing).message();
     },
     Category::transient, "上次归档未完成。案件目录和暂存文件仍会重新校验，可点击“重新归档”。"},
    {"taskListNotSaved",
     [](ArchiveStoreFixture &fixture, const DeliveryTask &, const QString &) {
         // One failure is enough for the save that would complete the archive. The following save,
         // which records the failure in the task, must succeed for the later comparison with the
         // saved tasks to hold.
         fixture.taskStore->failingSaves = 1;
         // Must equal the error raised by the fixture's task store in all three parts: call name,
         // error number and path.
         return FileSystemError(QStringLiteral("renameat2"), EIO, fixture.folders.taskFile()).message();
     },
     Category::unknown, "上次归档未完成。案件目录和暂存文件仍会重新校验，可点击“重新归档”。"},
};

class ArchiveFailureTest : public testing::TestWithParam<FailureRow>
{
protected:
    // GoogleTest builds a new object for each row, so a replaced folder or an armed save failure
    // cannot reach the next one.
    ArchiveStoreFixture fixture;
};

TEST_P(ArchiveFailureTest, IsRecordedInTheTaskAndRestoredAfterARestart)
{
    const FailureRow &row = GetParam();
    const QString folder = fixture.makeCaseFolder(1);
    const DeliveryTask downloaded = fixture.downloadedTask(1, {QStringLiteral("判决书.pdf")});
    auto store = fixture.makeStore({downloaded});
    fixture.authorizeCaseRoot(*store);
    // Breaking comes after the root has been indexed. If the folder were removed earlier there
    // would be no match, and the run would be refused before it began.
    const QString message = row.breakRun(fixture, downloaded, folder);

    awaitTask(store->archiveTask(downloaded.id, false));

    const bool retryable = row.category == Category::transient || row.category == Category::unknown;
    EXPECT_EQ(store->archiveState(downloaded.id), CaseArchiveState::failed(message, retryable));
    const DeliveryTask task = *store->task(downloaded.id);
    EXPECT_EQ(task.status, DeliveryTaskStatus::downloaded);
    EXPECT_EQ(task.archiveFailureCategory, row.category);
    EXPECT_EQ(task.archiveFailureRetryable, retryable);
    EXPECT_EQ(task.auditNote, retryable ? retryNote : stopNote);
    // The task stays downloaded in each row, so its status alone cannot decide this; after a
    // safety failure the archive must no longer be offered.
    EXPECT_EQ(store->canArchive(task), retryable);
    // A marker left behind would make later archives of other tasks stop as if this one were still
    // running.
    EXPECT_FALSE(store->activeArchiveTaskID());
    EXPECT_EQ(fixture.auditEvents().last().kind, AuditEventKind::documentArchiveFailed);
    EXPECT_EQ(fixture.auditEvents().last().outcome, AuditOutcome::failed);
    EXPECT_EQ(fixture.savedTasks(), store->tasks());

    // Destroying the first store keeps its in-memory state out of the check, so the restarted one
    // has to rely on what was saved.
    store.reset();
    auto restarted = fixture.restartedStore();
    EXPECT_EQ(restarted->archiveState(downloaded.id),
              CaseArchiveState::failed(QString::fromUtf8(row.restoredDetail), retryable));
    EXPECT_EQ(restarted->task(downloaded.id)->archiveFailureCategory, row.category);
}

INSTANTIATE_TEST_SUITE_P(Categories, ArchiveFailureTest, testing::ValuesIn(failureRows),
                         [](const testing::TestParamInfo<FailureRow> &info) { return info.param.name; });

struct CategoryRow {
    const char *name;
    // Throws instead of holding an exception object, because storing different error types in one
    // base-class field would slice them.
    std::function<void()> raise;
    Category category;
};

void PrintTo(const CategoryRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// The category follows the case inside an error, not just its type. CorrectiveRearchiveError gives
// sourceSafety for taskNotAvailable, transient for taskChanged and targetSafety for sameDirectory.
// An exception of a type without a mapping, such as runtime_error, ends as unknown and so stays
// retryable.
const CategoryRow categoryRows[] = {
    {"resolverError", [] { throw ArchiveSourceResolutionError(ArchiveSourceResolutionError::Case::sourceMissing, QStringLiteral("a.pdf")); },
     Category::sourceSafety},
    {"rearchiveTaskGone", [] { throw CorrectiveRearchiveError(CorrectiveRearchiveError::Case::taskNotAvailable); },
     Category::sourceSafety},
    {"rearchiveTaskChanged", [] { throw CorrectiveRearchiveError(CorrectiveRearchiveError::Case::taskChanged); },
     Category::transient},
    {"rearchiveSameFolder", [] { throw CorrectiveRearchiveError(CorrectiveRearchiveError::Case::sameDirectory); },
     Category::targetSafety},
    {"rollbackFailed",
     [] { throw CaseDocumentArchiveError(CaseDocumentArchiveError::Case::rollbackFailed, QStringLiteral("a.pdf")); },
     Category::sourceSafety},
    {"destinationOccupied",
     [] {
         throw CaseDocumentArchiveError(CaseDocumentArchiveError::Case::destinationBecameOccupied,
                                        QStringLiteral("a.pdf"));
     },
     Category::transient},
    {"targetNotAFolder",
     [] { throw CaseDocumentArchiveError(CaseDocumentArchiveError::Case::targetIsNotDirectory); },
     Category::targetSafety},
    {"filingIncomingMissing",
     [] { throw DocumentFilingError(DocumentFilingError::Case::incomingFileMissing); }, Category::sourceSafety},
    {"filingTargetIsFolder", [] { throw DocumentFilingError(DocumentFilingError::Case::targetIsDirectory); },
     Category::targetSafety},
    {"anythingElse", [] { throw std::runtime_error("disk full"); }, Category::unknown},
};

class ArchiveFailureCategoryTest : public testing::TestWithParam<CategoryRow> {};

TEST_P(ArchiveFailureCategoryTest, DecidesWhetherTheFailureMayBeRetried)
{
    try {
        GetParam().raise();
        // Without this, a row whose function returned normally would pass with nothing compared.
        FAIL() << "nothing thrown";
    } catch (const std::exception &error) {
        // Caught by reference to the base, so the dynamic type is still there for the classifier
        // to tell apart.
        EXPECT_EQ(DeliveryStore::archiveFailureCategory(error), GetParam().category);
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, ArchiveFailureCategoryTest, testing::ValuesIn(categoryRows),
                         [](const testing::TestParamInfo<CategoryRow> &info) { return info.param.name; });

TEST(ArchiveFailureRecordTest, OnlyADownloadedTaskTakesTheFailureAndAFailedSaveStillShowsIt)
{
    ArchiveStoreFixture fixture;
    DeliveryTask completed = makeTask(1, DeliveryTaskStatus::completed);
    // A known note makes an unwanted overwrite visible in the comparison of the whole task below.
    completed.auditNote = QStringLiteral("已完成");
    const DeliveryTask downloaded = fixture.downloadedTask(2, {QStringLiteral("a.pdf")});
    auto store = fixture.makeStore({completed, downloaded});

    // The failure is shown as the archive state, but a completed task must keep its own note and
    // gain no failure fields.
    awaitTask(store->recordArchiveFailure(completed.id, QStringLiteral("失败"), Category::sourceSafety,
                                          QStringLiteral("不应写入")));
    EXPECT_EQ(store->archiveState(completed.id), CaseArchiveState::failed(QStringLiteral("失败"), false));
    EXPECT_EQ(*store->task(completed.id), completed);

    const QUuid unknownID = QUuid::createUuid();
    // States are kept by ID, so even an ID without a task can show a failure; transient makes it
    // retryable.
    awaitTask(store->recordArchiveFailure(unknownID, QStringLiteral("无此任务"), Category::transient, QString()));
    EXPECT_EQ(store->archiveState(unknownID), CaseArchiveState::failed(QStringLiteral("无此任务"), true));

    // The new note must stay in memory although this save fails, and the sync state then has to
    // report that the record did not reach the disk.
    fixture.taskStore->failingSaves = 1;
    awaitTask(store->recordArchiveFailure(downloaded.id, QStringLiteral("稍后重试"), Category::unknown,
                                          QStringLiteral("新说明")));
    EXPECT_EQ(store->task(downloaded.id)->auditNote, QStringLiteral("新说明"));
    EXPECT_EQ(store->task(downloaded.id)->archiveFailureRetryable, true);
    EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::failed);
    EXPECT_TRUE(store->syncState().detail.startsWith(QStringLiteral("归档失败状态保存失败：")));
}

} // namespace
