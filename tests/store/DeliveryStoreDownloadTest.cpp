/*
 * Runs a delivery store's download call against a scripted downloader and a task store whose saves
 * can be counted, hooked or made to fail, and compares the task list, the saved list, the per-task
 * state and the audit lines afterwards. A test first sets the downloader's result, error or gate,
 * then starts the download, because the answer is taken while the call runs. Awaited calls run to
 * their end; where a download has to be held halfway, the event loop is pumped until a condition
 * holds. Table rows cover refusals, notices without a link and failures, and the remaining tests
 * follow stops, automatic archiving and the staging folder check.
 */
#include "common/AwaitTask.h"
#include "DownloadStoreFixture.h"
#include "common/MessagesDatabaseFixture.h"

#include "common/TestSupport.h"
#include "documents/CancellationError.h"
#include "documents/CourtDocumentManifestDiscovering.h"
#include "documents/CourtPDFFetching.h"
#include "documents/NativeCourtDocumentDownloader.h"
#include "documents/SecurePDFStager.h"
#include "model/CourtDownloadError.h"
#include "platform/core/DateFormats.h"
#include "platform/files/FileSystemError.h"
#include "platform/pdf/PdfDocument.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Takes the expected text from the error type itself, so a reworded message does not break the
// rows that use it. Texts spelled out literally in this suite do pin the wording.
QString courtMessage(CourtDownloadError::Case errorCase)
{
    return CourtDownloadError(errorCase).message();
}

const QString noticeBody = QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初101号张三：本院定于2024年3月5日14时30分"
                                          "在第一法庭开庭审理你方与李四民间借贷纠纷一案，请准时到庭。");
const QString noticeTitle = QStringLiteral("开庭通知");

// The link is removed so that the body and its title are the only source left to make a document
// from; the rest stays as makeTask sets it.
DeliveryTask noticeTask(int second)
{
    DeliveryTask task = makeTask(second);
    task.originalURL.reset();
    task.messageBody = noticeBody;
    task.messageDocumentTitle = noticeTitle;
    return task;
}

// Pumps the event loop so that coroutines waiting on it can advance, for ten seconds at most. The
// final assertion returns from this helper only, so after a timeout the calling test records a
// failure and still runs on. The condition is evaluated again after the loop, so it must have no
// side effects.
void spinUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(done());
}

// Googletest builds a new object of this class for each test, so the downloader, the task store
// and the hooks set on them start afresh every time.
class DownloadWorkflowTest : public testing::Test, public DownloadStoreFixture
{
protected:
    // A missing task is reported without ending the test, and a default task is returned so that
    // the caller's checks fail instead of reading an empty optional. The result is a copy, so
    // later changes in the store do not show in it.
    DeliveryTask current(const DeliveryStore &store, const QUuid &id) const
    {
        const std::optional<DeliveryTask> found = store.task(id);
        EXPECT_TRUE(found.has_value());
        return found.value_or(DeliveryTask{});
    }

    // Two staged files as a page listing them would give: the first already staged before.
    CourtDocumentDownloadResult twoDocuments(const DeliveryTask &task) const
    {
        // Both byte arrays are kept because the total counts each document's size, the one already
        // staged included.
        const QByteArray first = pdfBytes(QStringLiteral("起诉状.pdf"));
        const QByteArray second = pdfBytes(QStringLiteral("传票.pdf"));
        return {.documents = {stageFile(task.id, QStringLiteral("起诉状.pdf"), first),
                              stageFile(task.id, QStringLiteral("传票.pdf"), second)},
                .duplicateNames = {QStringLiteral("起诉状.pdf")},
                .totalBytes = first.size() + second.size()};
    }

    // Downloads the task's two documents with a stop that arrives after the last one was staged, as the
    // download is recorded: nothing checks again before the archive. Whether the stop was requested.
    bool downloadStoppedAfterTheLastDocument(DeliveryStore &store, const DeliveryTask &task)
    {
        downloader->result = twoDocuments(task);
        std::stop_source stop;
        // The save hook is set from inside the downloader's answer and not up front, so a save
        // made before the answer cannot trigger the stop. The next save after it is the one that
        // records the documents.
        downloader->beforeAnswer = [this, &stop] {
            downloader->beforeAnswer = {};
            taskStore->beforeNextSave = [&stop] { stop.request_stop(); };
        };
        awaitTask(store.download(task.id, stop.get_token()));
        // The stop goes with this call; no later download may reach it.
        downloader->beforeAnswer = {};
        taskStore->beforeNextSave = {};
        // True only if the save hook really ran. Callers check it, since otherwise a download that
        // was never stopped could pass for one that was.
        return stop.stop_requested();
    }
};

// Refusals: the state says why, nothing starts, nothing is saved or audited.
struct GuardRow {
    // Used as the suffix of the test's name, so it must be unique within the table and hold only
    // letters, digits or underscores.
    const char *name;
    // Brings the store into the blocking condition. It gets the test's own copy of the task by
    // reference, so a row can also change which id is asked for.
    std::function<void(DeliveryStore &, DeliveryTask &)> arrange;
    QString detail;
    bool retryable;
};

// This text serves both for a running archive and for a case root being indexed again, the next
// one both for a cleanup and for a scan. They must be defined before the table, because objects in
// one source file are initialized in the order of their definitions.
const QString busyArchive = QStringLiteral("正在归档或重新索引案件目录，本次下载尚未开始。");
const QString busyLocalData = QStringLiteral("正在清理本地数据或扫描已归档传票，本次下载尚未开始。");

// Conditions that pass by themselves, such as a running archive or another download, are expected
// as retryable. An unknown, locked or completed task, or one with nothing to download, would be
// refused again and is expected as final.
const GuardRow guardRows[] = {
    {"archiveRunning",
     [](DeliveryStore &store, DeliveryTask &) { DeliveryStoreTestAccess::setActiveArchiveTaskID(store, QUuid::createUuid()); },
     busyArchive, true},
    {"caseRootReindexing",
     [](DeliveryStore &store, DeliveryTask &) {
         DeliveryStoreTestAccess::setCaseDirectoryState(store, ServiceConnectionState::checking());
     },
     busyArchive, true},
    {"localDataBeingCleaned",
     [](DeliveryStore &store, DeliveryTask &) { DeliveryStoreTestAccess::setManagingLocalData(store, true); },
     busyLocalData, true},
    {"archivedSummonsBeingScanned",
     [](DeliveryStore &store, DeliveryTask &) { DeliveryStoreTestAccess::setScanningArchivedSummons(store, true); },
     busyLocalData, true},
    {"taskUnknown", [](DeliveryStore &, DeliveryTask &task) { task.id = QUuid::createUuid(); },
     courtMessage(CourtDownloadError::Case::taskNotFound), false},
    {"anotherDownloadRunning",
     [](DeliveryStore &store, DeliveryTask &) {
         // A random id that belongs to no task in the list, so the refusal must rest on the marker
         // being set and not on finding the task it names.
         DeliveryStoreTestAccess::setActiveDownloadTaskID(store, QUuid::createUuid());
     },
     courtMessage(CourtDownloadError::Case::anotherDownloadRunning), true},
    {"lockedForReview",
     [](DeliveryStore &store, DeliveryTask &task) {
         awaitTask(DeliveryStoreTestAccess::updateTask(store, task.id,
                                                       [](DeliveryTask &changed) { changed.manualReviewLocked = true; }));
     },
     courtMessage(CourtDownloadError::Case::taskLockedForReview), false},
    {"completed",
     [](DeliveryStore &store, DeliveryTask &task) {
         awaitTask(DeliveryStoreTestAccess::updateTask(
             store, task.id, [](DeliveryTask &changed) { changed.status = DeliveryTaskStatus::completed; }));
     },
     courtMessage(CourtDownloadError::Case::taskNotReady), false},
    {"neitherLinkNorNotice",
     [](DeliveryStore &store, DeliveryTask &task) {
         // The fields are blank, not absent: a link of two spaces and a title of one space must
         // count as nothing. The body does have text, so the row also shows that a body without a
         // usable title is not enough to render a notice.
         awaitTask(DeliveryStoreTestAccess::updateTask(store, task.id, [](DeliveryTask &changed) {
             changed.originalURL = QStringLiteral("  ");
             changed.messageBody = QStringLiteral("正文");
             changed.messageDocumentTitle = QStringLiteral(" ");
         }));
     },
     courtMessage(CourtDownloadError::Case::taskNotReady), false},
};

// The base fixture already derives from testing::Test, so the parameter comes in through the
// separate interface; TestWithParam would bring in a second Test base.
class DownloadGuardTest : public DownloadWorkflowTest, public testing::WithParamInterface<GuardRow>
{
};

TEST_P(DownloadGuardTest, RefusesWithItsStateAndTouchesNothing)
{
    DeliveryTask task = makeTask(1);
    const auto store = makeDownloadStore({task});
    GetParam().arrange(*store, task);
    // The snapshots are taken after the arrangement, because a row may itself change tasks or the
    // marker. What is compared is the effect of the download call alone.
    const std::optional<QUuid> markerBefore = store->activeDownloadTaskID();
    const QList<DeliveryTask> tasksBefore = store->tasks();
    const int savesBefore = taskStore->saveCount;

    awaitTask(store->download(task.id));

    // The state is looked up by the id that was asked for, so in the unknown-task row the refusal
    // is reported even though the list has no such task.
    EXPECT_EQ(store->downloadState(task.id), CourtDownloadState::failed(GetParam().detail, GetParam().retryable));
    // Compared with its earlier value and not with empty: in the row with another download
    // running, the refused call must leave that download's marker in place.
    EXPECT_EQ(store->activeDownloadTaskID(), markerBefore);
    EXPECT_EQ(store->tasks(), tasksBefore);
    EXPECT_EQ(taskStore->saveCount, savesBefore);
    EXPECT_TRUE(downloader->links.isEmpty());
    // Not even the planned event is written, so a refusal cannot be mistaken in the log for a
    // download that began.
    EXPECT_TRUE(auditEvents().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, DownloadGuardTest, testing::ValuesIn(guardRows),
                         [](const testing::TestParamInfo<GuardRow> &info) { return info.param.name; });

TEST_F(DownloadWorkflowTest, LinkDownloadRecordsDocumentsSavesAndAuditsEachByItsOutcome)
{
    const DeliveryTask task = makeTask(1);
    const auto store = makeDownloadStore({task});
    awaitTask(store->mergeStagedPDFs(task.id)); // an earlier merge outcome the download supersedes
    // Without a merge state that differs from idle here, the later check that the download resets
    // it would pass without proving anything.
    ASSERT_EQ(store->mergeState(task.id).kind, StagedPDFMergeState::Kind::failed);
    downloader->result = twoDocuments(task);

    awaitTask(store->download(task.id));

    const DeliveryTask downloaded = current(*store, task.id);
    EXPECT_EQ(downloaded.status, DeliveryTaskStatus::downloaded);
    EXPECT_EQ(downloaded.documents, downloader->result.documents);
    // No case folder was matched for this task, so the note and the review reason ask for a folder
    // to be chosen. With a unique match the note announces automatic archiving instead.
    EXPECT_EQ(downloaded.auditNote, QStringLiteral("已下载 2 份 PDF 至安全暂存区；尚未形成可归档的唯一案件目录，"
                                                   "请核对文书后选择本案目录。"));
    EXPECT_EQ(downloaded.reviewReason, QStringLiteral("文书已安全暂存；请核对文书后选择本案归档目录。"));
    EXPECT_EQ(downloader->links, QStringList{deliveryLink()});

    const CourtDownloadState state = store->downloadState(task.id);
    ASSERT_EQ(state.kind, CourtDownloadState::Kind::succeeded);
    // Duplicates are part of the document count and not added to it: two documents, of which one
    // was already staged, give 2 and 1.
    EXPECT_EQ(state.summary.documentCount, 2);
    EXPECT_EQ(state.summary.duplicateCount, 1);
    EXPECT_EQ(state.summary.totalBytes, downloader->result.totalBytes);
    EXPECT_EQ(store->mergeState(task.id), StagedPDFMergeState::idle());
    EXPECT_FALSE(store->activeDownloadTaskID().has_value());
    EXPECT_EQ(savedTasks(), store->tasks());

    const QList<AuditEvent> log = auditEvents();
    // The planned event comes first, then one event per document in the order of the result. A
    // name listed among the duplicates turns its event from downloaded into deduplicated.
    EXPECT_EQ(auditLines(log),
              (QList<AuditLine>{{AuditEventKind::downloadPlanned, AuditOutcome::succeeded, QString()},
                                {AuditEventKind::documentDeduplicated, AuditOutcome::succeeded, QStringLiteral("起诉状.pdf")},
                                {AuditEventKind::documentDownloaded, AuditOutcome::succeeded, QStringLiteral("传票.pdf")}}));
    for (const AuditEvent &event : log) {
        EXPECT_EQ(event.taskID, task.id);
        EXPECT_EQ(event.messageRowID, task.messageID);
        EXPECT_EQ(event.caseNumber, task.caseNumber);
    }
}

TEST_F(DownloadWorkflowTest, FileListedTwiceIsRecordedOnceAsNewlyDownloaded)
{
    const DeliveryTask task = makeTask(1);
    const auto store = makeDownloadStore({task});
    const QByteArray bytes = pdfBytes(QStringLiteral("传票.pdf"));
    const DeliveryDocument staged = stageFile(task.id, QStringLiteral("传票.pdf"), bytes);
    DeliveryDocument again = staged;
    // The entries differ in their id alone, so comparing ids would not reveal that both stand for
    // the same staged file.
    again.id = QUuid::createUuid();
    // The page listed one file under two addresses: the second staging found the first.
    downloader->result = {.documents = {staged, again},
                          .duplicateNames = {QStringLiteral("传票.pdf")},
                          .totalBytes = 2 * bytes.size()};

    awaitTask(store->download(task.id));

    // The first entry is the one kept, with its own id.
    EXPECT_EQ(current(*store, task.id).documents, QList<DeliveryDocument>{staged});
    // The name is among the reported duplicates, but its first copy was staged by this very
    // download. It therefore counts as newly downloaded and gets one event, not a deduplicated
    // one.
    EXPECT_EQ(auditLines(auditEvents()),
              (QList<AuditLine>{{AuditEventKind::downloadPlanned, AuditOutcome::succeeded, QString()},
                                {AuditEventKind::documentDownloaded, AuditOutcome::succeeded, QStringLiteral("传票.pdf")}}));
    const CourtDownloadState state = store->downloadState(task.id);
    // From two entries and one reported duplicate the summary arrives at 1 document and 0
    // duplicates, while the byte total stays as the downloader gave it, at twice the file's size.
    EXPECT_EQ(state.summary.documentCount, 1);
    EXPECT_EQ(state.summary.duplicateCount, 0);
    EXPECT_EQ(state.summary.totalBytes, 2 * bytes.size());
}

// A body-only notice is rendered, whether the link is missing or blank.
struct NoticeRow {
    const char *name;
    std::optional<QString> link;
};

// The second link is present but holds only a space and a line break. Testing merely whether a
// link exists would send it to the downloader instead of rendering the body.
const NoticeRow noticeRows[] = {
    {"withoutLink", std::nullopt},
    {"withBlankLink", QStringLiteral(" \n")},
};

class NoticeDownloadTest : public DownloadWorkflowTest, public testing::WithParamInterface<NoticeRow>
{
};

TEST_P(NoticeDownloadTest, RendersTheBodyIntoOneStagedPDFAndClearsTheBody)
{
    DeliveryTask task = noticeTask(1);
    task.originalURL = GetParam().link;
    const auto store = makeDownloadStore({task});

    awaitTask(store->download(task.id));

    ASSERT_EQ(store->downloadState(task.id).kind, CourtDownloadState::Kind::succeeded)
        << store->downloadState(task.id).detail.toStdString();
    // The downloader must not be asked at all: the document is made from the text held by the
    // task.
    EXPECT_TRUE(downloader->links.isEmpty());
    const DeliveryTask rendered = current(*store, task.id);
    EXPECT_EQ(rendered.status, DeliveryTaskStatus::downloaded);
    // Once the PDF holds the text, the body is dropped from the task while the title stays.
    EXPECT_FALSE(rendered.messageBody.has_value());
    EXPECT_EQ(rendered.messageDocumentTitle, noticeTitle);
    EXPECT_EQ(rendered.auditNote, QStringLiteral("已将完整 12368 短信正文生成 PDF 至安全暂存区；尚未形成可归档的唯一案件目录，"
                                                 "请核对后选择本案目录。"));
    ASSERT_EQ(rendered.documents.size(), 1);
    const DeliveryDocument &document = rendered.documents.first();
    // The file name is the notice's title followed by a fixed suffix that marks delivery by text
    // message.
    EXPECT_EQ(document.name, QStringLiteral("开庭通知（短信送达）.pdf"));
    EXPECT_EQ(document.localPath, taskStagingFolder(task.id) + QStringLiteral("/开庭通知（短信送达）.pdf"));
    // The hash is worked out again from the file on disk, so the recorded value must match what
    // was really written.
    EXPECT_EQ(document.sha256, sha256Hex(readTestFile(*document.localPath)));
    // A rendered notice has its own event kind, which keeps it apart in the log from a document
    // fetched from the court.
    EXPECT_EQ(auditLines(auditEvents()),
              (QList<AuditLine>{{AuditEventKind::downloadPlanned, AuditOutcome::succeeded, QString()},
                                {AuditEventKind::messagePDFGenerated, AuditOutcome::succeeded, document.name}}));
    EXPECT_EQ(savedTasks(), store->tasks());
}

INSTANTIATE_TEST_SUITE_P(Rows, NoticeDownloadTest, testing::ValuesIn(noticeRows),
                         [](const testing::TestParamInfo<NoticeRow> &info) { return info.param.name; });

TEST_F(DownloadWorkflowTest, PastedNoticeIsRenderedAsPastedTextNotAsAMessageFromTheCourt)
{
    DeliveryTask task = noticeTask(1);
    // The source is what marks the task as pasted. The id is set to a negative number along with
    // it, unlike in the Messages notice, where the id is printed on the page.
    task.messageID = -4242;
    task.source = DeliveryTaskSource::pastedText;
    const auto store = makeDownloadStore({task});

    awaitTask(store->download(task.id));

    const DeliveryTask rendered = current(*store, task.id);
    ASSERT_EQ(rendered.documents.size(), 1);
    const std::unique_ptr<PdfDocument> pdf = PdfDocument::open(*rendered.documents.first().localPath);
    ASSERT_TRUE(pdf);
    const QString page = pdf->pageText(0);
    // Read back from the finished PDF, so the check covers what a reader of the page sees and not
    // just the text handed to the renderer.
    EXPECT_TRUE(page.contains(QStringLiteral("用户粘贴"))) << page.toStdString();
    // The body itself names the court; only the frame around it must not claim the court's sender.
    const QString frame = QString(page).remove(QStringLiteral(" ")).remove(QStringLiteral("\n"));
    // Extracted text may have line breaks wherever the page wrapped. The page therefore loses its
    // spaces and breaks and the body its spaces, so that the body can be found as one piece and
    // cut out, leaving the frame.
    const QString bodyText = QString(noticeBody).remove(QStringLiteral(" "));
    EXPECT_FALSE(QString(frame).remove(bodyText).contains(QStringLiteral("12368"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("发件人"))) << page.toStdString();
}

TEST_F(DownloadWorkflowTest, MessagesNoticeStillNamesTheCourtSenderAndRow)
{
    // Differs from the pasted notice in its source and id only. Together the two tests show that
    // the frame follows the task's source and not the wording of the body.
    const DeliveryTask task = noticeTask(1);
    const auto store = makeDownloadStore({task});

    awaitTask(store->download(task.id));

    const DeliveryTask rendered = current(*store, task.id);
    ASSERT_EQ(rendered.documents.size(), 1);
    const std::unique_ptr<PdfDocument> pdf = PdfDocument::open(*rendered.documents.first().localPath);
    ASSERT_TRUE(pdf);
    const QString page = pdf->pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("12368 法院送达短信"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("发件人：12368"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QString::number(task.messageID))) << page.toStdString();
}

// Failures: the task stays downloadable, the state says why, the audit says it failed. A final failure
// stays on the task, so a restart shows it as it was; a stopped download comes back as cut short.
struct FailureRow {
    const char *name;
    // A function, not a stored exception, so every run gets a fresh one. An empty pointer makes
    // the downloader answer normally with a result that has no documents.
    std::function<std::exception_ptr()> error; // none: the page listed nothing
    QString detail;
    bool retryable;
    // Also decides what is expected on the task: a failed outcome leaves its detail there, a
    // stopped one leaves nothing.
    AuditOutcome outcome;
};

// The rows for a cancelled page session and for a stop give the same text and are both retryable,
// yet differ in outcome: a CourtDownloadError of the cancelled case counts as a failure and is
// recorded on the task, while a CancellationError counts as a stop. An error of another type, such
// as the file system one, shows its own message and can be retried.
const FailureRow failureRows[] = {
    {"network", [] { return std::make_exception_ptr(CourtDownloadError::network(QStringLiteral("超时"))); },
     QStringLiteral("法院文书网络请求失败：超时"), true, AuditOutcome::failed},
    {"httpStatus", [] { return std::make_exception_ptr(CourtDownloadError::httpStatus(404)); },
     QStringLiteral("法院文书下载失败，HTTP 状态码为 404。"), true, AuditOutcome::failed},
    {"untrustedLink",
     [] { return std::make_exception_ptr(CourtDownloadError(CourtDownloadError::Case::untrustedSourceURL)); },
     courtMessage(CourtDownloadError::Case::untrustedSourceURL), false, AuditOutcome::failed},
    {"invalidPDF", [] { return std::make_exception_ptr(CourtDownloadError(CourtDownloadError::Case::invalidPDF)); },
     courtMessage(CourtDownloadError::Case::invalidPDF), false, AuditOutcome::failed},
    {"oversizedDocument",
     [] { return std::make_exception_ptr(CourtDownloadError(CourtDownloadError::Case::responseTooLarge)); },
     courtMessage(CourtDownloadError::Case::responseTooLarge), false, AuditOutcome::failed},
    {"pageSessionCancelled",
     [] { return std::make_exception_ptr(CourtDownloadError(CourtDownloadError::Case::cancelled)); },
     courtMessage(CourtDownloadError::Case::cancelled), true, AuditOutcome::failed},
    {"stopped", [] { return std::make_exception_ptr(CancellationError()); },
     courtMessage(CourtDownloadError::Case::cancelled), true, AuditOutcome::stopped},
    {"stagingFileError",
     [] { return std::make_exception_ptr(FileSystemError(QStringLiteral("openat"), EACCES, QStringLiteral("/x"))); },
     FileSystemError(QStringLiteral("openat"), EACCES, QStringLiteral("/x")).message(), true, AuditOutcome::failed},
    {"emptyList", [] { return std::exception_ptr(); }, courtMessage(CourtDownloadError::Case::emptyManifest), true,
     AuditOutcome::failed},
    {"pageStillListing",
     [] { return std::make_exception_ptr(CourtDownloadError(CourtDownloadError::Case::incompleteManifest)); },
     courtMessage(CourtDownloadError::Case::incompleteManifest), true, AuditOutcome::failed},
};

class DownloadFailureTest : public DownloadWorkflowTest, public testing::WithParamInterface<FailureRow>
{
};

TEST_P(DownloadFailureTest, KeepsTheTaskAndRecordsTheFailure)
{
    const DeliveryTask task = makeTask(1);
    const auto store = makeDownloadStore({task});
    downloader->error = GetParam().error();

    awaitTask(store->download(task.id));

    const CourtDownloadState failed = CourtDownloadState::failed(GetParam().detail, GetParam().retryable);
    const bool final = GetParam().outcome == AuditOutcome::failed;
    // Starts from the task as it was, so any other change the failed download made to it, in
    // status or documents for instance, breaks the comparison.
    DeliveryTask expected = task;
    if (final) {
        expected.downloadFailureDetail = GetParam().detail;
        expected.downloadFailureRetryable = GetParam().retryable;
    }
    EXPECT_EQ(store->downloadState(task.id), failed);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{expected});
    EXPECT_EQ(savedTasks(), QList<DeliveryTask>{expected});
    EXPECT_FALSE(store->activeDownloadTaskID().has_value());
    // Asked about the task with its recorded failure: a final one, such as an untrusted link, must
    // block a further download, while a network failure must not.
    EXPECT_EQ(store->canDownload(expected), GetParam().retryable);
    EXPECT_EQ(auditLines(auditEvents()),
              (QList<AuditLine>{{AuditEventKind::downloadPlanned, AuditOutcome::succeeded, QString()},
                                {AuditEventKind::documentDownloadFailed, GetParam().outcome, QString()}}));

    // The new store has only what was saved to go by. A recorded failure comes back with the same
    // text and retryable flag; a stop left nothing on the task, so the general text about an
    // unfinished download appears and the task stays downloadable.
    const auto restarted = restartedStore();
    EXPECT_EQ(restarted->downloadState(task.id),
              final ? failed
                    : CourtDownloadState::failed(QStringLiteral("上次下载未完成。新版会等待法院页面最多60秒并兼容 JSON "
                                                                "响应，可点击“重新安全下载”。"),
                                                 true));
    EXPECT_EQ(restarted->canDownload(expected), GetParam().retryable);
}

INSTANTIATE_TEST_SUITE_P(Rows, DownloadFailureTest, testing::ValuesIn(failureRows),
                         [](const testing::TestParamInfo<FailureRow> &info) { return info.param.name; });

TEST_F(DownloadWorkflowTest, FailedSaveLeavesTheListUnpublishedAndIsRetryable)
{
    const DeliveryTask task = makeTask(1);
    const auto store = makeDownloadStore({task});
    downloader->result = twoDocuments(task);
    // Just one save fails, the one that would have recorded the documents. The following save,
    // which writes the failure onto the task, succeeds, and that is why the saved list can be
    // expected to carry the detail.
    taskStore->failingSaves = 1;

    awaitTask(store->download(task.id));

    const CourtDownloadState state = store->downloadState(task.id);
    EXPECT_EQ(state.kind, CourtDownloadState::Kind::failed);
    EXPECT_TRUE(state.retryable);
    // The detail must carry the text of the save error, here the name of the system call, so the
    // user learns that writing failed and not the court's page.
    EXPECT_TRUE(state.detail.contains(QStringLiteral("renameat2"))) << state.detail.toStdString();
    // The documents were not recorded; the failure was, once the file could be written again.
    DeliveryTask expected = task;
    // Taken from the state itself, so the test demands that the task and the state tell the same
    // story without fixing the full text.
    expected.downloadFailureDetail = state.detail;
    expected.downloadFailureRetryable = true;
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{expected});
    EXPECT_EQ(savedTasks(), QList<DeliveryTask>{expected});
    EXPECT_EQ(auditLines(auditEvents()),
              (QList<AuditLine>{{AuditEventKind::downloadPlanned, AuditOutcome::succeeded, QString()},
                                {AuditEventKind::documentDownloadFailed, AuditOutcome::failed, QString()}}));
}

TEST_F(DownloadWorkflowTest, SecondCallWhileRunningChangesNothingAndResultLandsOnItsTaskAfterTheListMoved)
{
    const DeliveryTask task = makeTask(1);
    const DeliveryTask other = makeTask(2);
    const auto store = makeDownloadStore({task, other});
    downloader->result = twoDocuments(task);
    // Holds the downloader's answer back until the gate opens, which leaves time to call the store
    // again while the first download is under way.
    downloader->gate = std::make_shared<TestGate>();

    QCoro::Task<> running = store->download(task.id);
    // The downloader notes the link when it is asked, so one entry proves that the download got
    // past its checks and is now waiting at the gate.
    spinUntil([&] { return downloader->links.size() == 1; });
    EXPECT_EQ(store->activeDownloadTaskID(), task.id);
    EXPECT_EQ(store->downloadState(task.id).kind, CourtDownloadState::Kind::working);

    // Asking again for the task already being downloaded is ignored: no second request goes out
    // and the state stays working. Treating it as a refusal would overwrite the progress shown for
    // the running download.
    awaitTask(store->download(task.id));
    EXPECT_EQ(downloader->links.size(), 1);
    EXPECT_EQ(store->downloadState(task.id).kind, CourtDownloadState::Kind::working);
    // A different task does get a refusal in its own state, and the running task is not touched by
    // it.
    awaitTask(store->download(other.id));
    EXPECT_EQ(store->downloadState(other.id),
              CourtDownloadState::failed(courtMessage(CourtDownloadError::Case::anotherDownloadRunning), true));

    // A newer message arrives meanwhile and takes the first place in the list.
    DeliveryTask newer = makeTask(30);
    // Appended at the end, yet expected first afterwards: the commit puts the list in order. Any
    // position remembered from before the download now points to another task, so the result has
    // to find its task by id.
    awaitTask(DeliveryStoreTestAccess::commitTasksAfterSave(*store, [newer](QList<DeliveryTask> &tasks) {
        tasks.append(newer);
    }));
    ASSERT_EQ(store->tasks().first().id, newer.id);

    downloader->gate->open();
    // The first call must be finished before the test ends, since it still works on the store.
    awaitTask(std::move(running));

    EXPECT_EQ(current(*store, task.id).status, DeliveryTaskStatus::downloaded);
    EXPECT_EQ(current(*store, newer.id), newer);
    // The refusal of this task lives in the download state only; nothing about it is written to
    // the task.
    EXPECT_EQ(current(*store, other.id), other);
    EXPECT_EQ(savedTasks(), store->tasks());
}

TEST_F(DownloadWorkflowTest, StopRequestedBeforeTheAnswerEndsAsStoppedAndRetryable)
{
    const DeliveryTask task = makeTask(1);
    const auto store = makeDownloadStore({task});
    std::stop_source stop;
    // Stopped before the download is called, so the result does not depend on timing.
    stop.request_stop();

    awaitTask(store->download(task.id, stop.get_token()));

    EXPECT_EQ(store->downloadState(task.id),
              CourtDownloadState::failed(courtMessage(CourtDownloadError::Case::cancelled), true));
    EXPECT_EQ(current(*store, task.id).status, DeliveryTaskStatus::readyToDownload);
    // Only the last line is compared. The stop has to close the log as stopped and not as failed.
    EXPECT_EQ(auditLines(auditEvents()).last(),
              (AuditLine{AuditEventKind::documentDownloadFailed, AuditOutcome::stopped, QString()}));
}

// A page listing two documents, and a storage host that serves each name's PDF and then lets the
// test act.
class TwoDocumentPage final : public CourtDocumentManifestDiscovering
{
public:
    QCoro::Task<QList<CourtRemoteDocument>> discoverDocuments(QUrl, std::stop_token) override
    {
        // The display names differ from the file names in the addresses; the storage host below
        // builds its bytes from the latter, 1.pdf and 2.pdf.
        QList<CourtRemoteDocument> documents{
            {.filename = QStringLiteral("起诉状.pdf"), .remoteURL = QUrl(QStringLiteral("https://zxfw.court.gov.cn/1.pdf"))},
            {.filename = QStringLiteral("传票.pdf"), .remoteURL = QUrl(QStringLiteral("https://zxfw.court.gov.cn/2.pdf"))}};
        co_return documents;
    }
};

class StorageServing final : public CourtPDFFetching
{
public:
    QCoro::Task<QByteArray> fetch(QUrl url) override
    {
        ++fetchCount;
        QByteArray bytes = ArchiveStoreFixture::pdfBytes(url.fileName());
        // Runs when the bytes are ready but before they are handed over, so a stop requested here
        // is already in place when the downloader receives the document.
        if (afterFetch)
            afterFetch();
        co_return bytes;
    }
    int fetchCount = 0;
    std::function<void()> afterFetch;
};

TEST_F(DownloadWorkflowTest, ProcessingRunStoppedBetweenTwoDocumentsLeavesTheTaskRetryable)
{
    MessagesDatabaseFixture database(folders.messagesDatabase());
    database.addHandle(1, QStringLiteral("+8612368"));
    // The text carries a delivery link, so the processing run creates a task from this message and
    // goes on to download it by itself.
    database.addMessage({.rowID = 1,
                         .handleID = 1,
                         .date = qint64(DateFormats::secondsSinceReferenceDate(
                             QDateTime(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc()))),
                         .text = QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初101号张三：请查收送达文书 ")
                                 + deliveryLink()});
    const auto fetcher = std::make_shared<StorageServing>();
    // The real downloader is used here with a scripted page and host, because the stop must be
    // noticed between two documents inside it.
    const auto courtDownloader = std::make_shared<NativeCourtDocumentDownloader>(
        std::make_shared<TwoDocumentPage>(), fetcher, SecurePDFStager(folders.stagingFolder()));
    auto services = folders.services();
    services.taskStore = taskStore;
    services.documentDownloader = courtDownloader;
    DeliveryStore store({}, AppSafetySettings{}, std::move(services), true);
    awaitTask(store.prepareLocalServicesIfNeeded());
    // Set only now because it refers to the store. Every completed fetch cancels the run, and the
    // first one is already enough.
    fetcher->afterFetch = [&store] { store.cancelProcessing(); };

    store.startProcessing(DeliveryProcessingScope::newMessages);
    // Starting returns before the run is over, so the event loop is pumped until the store reports
    // that no run is left.
    spinUntil([&] { return !store.hasProcessingTask(); });

    ASSERT_EQ(store.tasks().size(), 1);
    const DeliveryTask task = store.tasks().first();
    // The stop arrives during the first fetch. That document is still staged, and the second is
    // never requested.
    EXPECT_EQ(fetcher->fetchCount, 1);
    EXPECT_EQ(store.downloadState(task.id),
              CourtDownloadState::failed(courtMessage(CourtDownloadError::Case::cancelled), true));
    EXPECT_EQ(task.status, DeliveryTaskStatus::readyToDownload);
    EXPECT_TRUE(task.documents.isEmpty());
    // The first PDF stays on disk although the task lists no documents: a stopped download records
    // nothing, but it does not delete what was staged.
    EXPECT_EQ(folderContents(taskStagingFolder(task.id)).keys(), QStringList{QStringLiteral("起诉状.pdf")});
    EXPECT_EQ(auditLines(auditEvents(), task.id).last(),
              (AuditLine{AuditEventKind::documentDownloadFailed, AuditOutcome::stopped, QString()}));
    ASSERT_TRUE(store.lastAutomationSummary().has_value());
    EXPECT_TRUE(store.lastAutomationSummary()->wasCancelled);
    EXPECT_FALSE(store.activeDownloadTaskID().has_value());
}

TEST_F(DownloadWorkflowTest, AutomaticArchiveCompletesTheTaskAfterTheDownload)
{
    const DeliveryTask task = makeTask(1);
    // The folder is made before the case root is authorized, so that it is there to be matched to
    // the task.
    const QString folder = makeCaseFolder(1);
    const auto store = makeDownloadStore({task});
    authorizeCaseRoot(*store);
    // Automatic archiving depends on this match; without it the task would stop at downloaded and
    // wait for a folder to be chosen.
    ASSERT_EQ(current(*store, task.id).matchedCasePath, folder);
    downloader->result = twoDocuments(task);

    awaitTask(store->download(task.id));

    const DeliveryTask completed = current(*store, task.id);
    EXPECT_EQ(completed.status, DeliveryTaskStatus::completed) << completed.auditNote.toStdString();
    EXPECT_EQ(store->archiveState(task.id).kind, CaseArchiveState::Kind::succeeded);
    EXPECT_FALSE(store->activeDownloadTaskID().has_value());
    EXPECT_FALSE(store->activeArchiveTaskID().has_value());
    // The names come in key order, not in the order of the download.
    EXPECT_EQ(folderContents(folder).keys(), (QStringList{QStringLiteral("传票.pdf"), QStringLiteral("起诉状.pdf")}));
    const QList<AuditLine> lines = auditLines(auditEvents(), task.id);
    // The download itself writes three lines: planned, deduplicated and downloaded. Index 3 is
    // therefore the first line after them, and it must be the archive's plan.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(3).kind, AuditEventKind::archivePlanned);
}

TEST_F(DownloadWorkflowTest, StopNoticedAfterTheDownloadSkipsOnlyTheAutomaticArchive)
{
    const DeliveryTask task = makeTask(1);
    makeCaseFolder(1);
    const auto store = makeDownloadStore({task});
    authorizeCaseRoot(*store);

    EXPECT_TRUE(downloadStoppedAfterTheLastDocument(*store, task));
    const DeliveryTask downloaded = current(*store, task.id);
    EXPECT_EQ(downloaded.status, DeliveryTaskStatus::downloaded);
    // The note was written with the documents, when a unique folder was matched and archiving was
    // next. The stop came during that same save, so the note still announces the archive.
    EXPECT_EQ(downloaded.auditNote, QStringLiteral("已下载 2 份 PDF，正在自动归档到唯一匹配案件目录。"));
    EXPECT_FALSE(downloaded.reviewReason.has_value());
    EXPECT_EQ(store->downloadState(task.id).kind, CourtDownloadState::Kind::succeeded);
    // Idle and not failed: the archive was never begun, so there is no failure to show.
    EXPECT_EQ(store->archiveState(task.id), CaseArchiveState::idle());
    EXPECT_FALSE(store->activeDownloadTaskID().has_value());
}

// The archive a stop skipped is still owed: the next processing run files the task, in either scope.
TEST_F(DownloadWorkflowTest, ArchiveSkippedByAStopIsFiledByTheNextRun)
{
    // The run reads the message database, which has a sender here but no message. What the run
    // files can only be the task already in the store.
    MessagesDatabaseFixture database(folders.messagesDatabase());
    database.addHandle(1, QStringLiteral("+8612368"));
    const DeliveryTask task = makeTask(1);
    const QString folder = makeCaseFolder(1);
    const auto store = makeDownloadStore({task});
    authorizeCaseRoot(*store);
    // Fixes the starting point: downloaded, with the archive not begun. Otherwise a task filed too
    // early would make the second half prove nothing.
    ASSERT_TRUE(downloadStoppedAfterTheLastDocument(*store, task));
    ASSERT_EQ(current(*store, task.id).status, DeliveryTaskStatus::downloaded);
    ASSERT_EQ(store->archiveState(task.id), CaseArchiveState::idle());

    store->startProcessing(DeliveryProcessingScope::newMessages);
    awaitTask(store->drained());

    const DeliveryTask completed = current(*store, task.id);
    EXPECT_EQ(completed.status, DeliveryTaskStatus::completed) << completed.auditNote.toStdString();
    EXPECT_EQ(folderContents(folder).keys(), (QStringList{QStringLiteral("传票.pdf"), QStringLiteral("起诉状.pdf")}));
    // Still the single request from the first download: the run files the documents already staged
    // and does not fetch them again.
    EXPECT_EQ(downloader->links.size(), 1);
    ASSERT_TRUE(store->lastAutomationSummary());
    EXPECT_EQ(store->lastAutomationSummary()->archivedCount, 1);
}

TEST_F(DownloadWorkflowTest, StagingFolderIsGivenOnlyWhileItAndEveryDocumentCheckOut)
{
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::downloaded);
    // The check is static and takes no root, so the files must lie under the default staging root,
    // in a folder named after the task's id in lower case without braces.
    const QString folder = SecurePDFStager::defaultRootPath() + QLatin1Char('/')
                           + task.id.toString(QUuid::WithoutBraces).toLower();
    const QString path = folder + QStringLiteral("/传票.pdf");
    writeTestFile(path, pdfBytes(QStringLiteral("传票.pdf")));
    task.documents = {DeliveryDocument{.id = QUuid::createUuid(), .name = QStringLiteral("传票.pdf"), .localPath = path}};
    EXPECT_EQ(DeliveryStore::stagingFolderURL(task), QDir::cleanPath(folder));

    // Same folder and same valid document; the status alone makes the difference.
    DeliveryTask ready = task;
    ready.status = DeliveryTaskStatus::readyToDownload;
    EXPECT_FALSE(DeliveryStore::stagingFolderURL(ready));

    // Moved into a sub-folder.
    const QString moved = folder + QStringLiteral("/sub/传票.pdf");
    // The file really exists at the new place, so the refusal must come from where it lies and not
    // from its being missing.
    writeTestFile(moved, pdfBytes(QStringLiteral("传票.pdf")));
    DeliveryTask nested = task;
    nested.documents.first().localPath = moved;
    EXPECT_FALSE(DeliveryStore::stagingFolderURL(nested));

    // A link standing in for the document.
    const QString link = folder + QStringLiteral("/链接.pdf");
    // The link sits directly in the right folder and leads to a valid PDF there, so a check that
    // followed links would accept it.
    ASSERT_TRUE(QFile::link(path, link));
    DeliveryTask linked = task;
    linked.documents.first().localPath = link;
    EXPECT_FALSE(DeliveryStore::stagingFolderURL(linked));

    // Shows that a missing folder is refused, and also frees the path for the link created next.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(DeliveryStore::stagingFolderURL(task));

    // A link standing in for the folder.
    const QString elsewhere = folders.root() + QStringLiteral("/elsewhere");
    // The target holds a file of the expected name, so the document's path resolves through the
    // link. Only looking at the folder entry itself reveals the replacement.
    writeTestFile(elsewhere + QStringLiteral("/传票.pdf"), pdfBytes(QStringLiteral("传票.pdf")));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_FALSE(DeliveryStore::stagingFolderURL(task));
    // Removes the link and not its target, so that nothing remains under the default root for
    // another test to find.
    QFile::remove(folder);
}

} // namespace
