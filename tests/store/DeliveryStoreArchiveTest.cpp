/*
 * Runs archives from staged PDFs to filed copies, a saved task and audit events, and compares the
 * folder, the task and the log afterwards. Some runs are disturbed by a failing save, a task that
 * changes midway or a blocked log. They show the dividing line: until the completed task is saved,
 * new copies are taken back; after that they stay, and unwritten audit events wait on the task for
 * a backfill. The remaining tests cover bulk and refresh runs over several tasks, including
 * refused and stopped ones.
 */
#include "ArchiveStoreFixture.h"
#include "common/AwaitTask.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <gtest/gtest.h>

namespace {

// Starts with a space because it follows the finished sentence of the note. A successful backfill
// has to remove it again.
const QString pendingSuffix = QStringLiteral(" 本地审计待确认完成。");

// Keeps log order and repeats, so comparing the result checks the sequence of events and not just
// which kinds occurred.
QList<AuditEventKind> kindsOf(const QList<AuditEvent> &events)
{
    QList<AuditEventKind> kinds;
    for (const AuditEvent &event : events)
        kinds.append(event.kind);
    return kinds;
}

// Kinds cannot tell two documentArchived events apart; IDs show whether each one was written
// exactly once.
QList<QUuid> idsOf(const QList<AuditEvent> &events)
{
    QList<QUuid> ids;
    for (const AuditEvent &event : events)
        ids.append(event.id);
    return ids;
}

// Adds a way to make the audit log fail and recover during a test. The ASSERT macros inside the
// helpers leave just the helper, so the test body carries on after such a failure.
class ArchiveWorkflowTest : public testing::Test
{
protected:
    // A folder where the log should be: every append fails, even for root.
    void breakAuditLog()
    {
        const QString log = fixture.folders.auditFile();
        // An existing log is moved aside instead of deleted, so the events counted before the
        // break are there again after the repair.
        if (QFile::exists(log)) {
            ASSERT_TRUE(QFile::rename(log, log + QStringLiteral(".aside")));
        }
        ASSERT_TRUE(QDir().mkpath(log));
    }
    void repairAuditLog()
    {
        const QString log = fixture.folders.auditFile();
        // The folder has to be removed before the rename, because QFile::rename does not overwrite
        // an existing entry.
        ASSERT_TRUE(QDir(log).removeRecursively());
        // There is no copy to put back if the log did not exist when it was broken.
        if (QFile::exists(log + QStringLiteral(".aside"))) {
            ASSERT_TRUE(QFile::rename(log + QStringLiteral(".aside"), log));
        }
    }

    ArchiveStoreFixture fixture;
};

// Each of the three documents takes a different path: the first is new, the second is already
// there with the same bytes, and the third meets a different file under its name.
TEST_F(ArchiveWorkflowTest, DownloadedTaskIsFiledWithDuplicateAndConflictCompletedAndAudited)
{
    const QString folder = fixture.makeCaseFolder(1);
    DeliveryTask downloaded = fixture.downloadedTask(1, {QStringLiteral("判决书.pdf"), QStringLiteral("传票.pdf"),
                                                         QStringLiteral("起诉状.pdf")});
    // The same bytes are already there under one name; a different file holds another.
    writeTestFile(folder + QStringLiteral("/传票.pdf"), ArchiveStoreFixture::pdfBytes(QStringLiteral("传票.pdf")));
    writeTestFile(folder + QStringLiteral("/起诉状.pdf"), QByteArrayLiteral("%PDF-1.4 the user's own copy"));
    // This is the duplicate document. Its summons must move to the case folder even though no new
    // copy is written for it.
    const DeliveryDocument summonsSource = downloaded.documents.at(1);
    downloaded.summons = QList<CourtSummonsInformation>{
        {.id = QUuid::createUuid(), .documentName = summonsSource.name, .sourcePDFPath = summonsSource.localPath}};
    // The time carries 250 extra milliseconds on purpose, to show below that the archive cuts it
    // to whole seconds.
    downloaded.hearingCalendarRecords = QList<HearingCalendarRecord>{
        {.summonsID = downloaded.summons->first().id,
         .documentName = summonsSource.name,
         .status = HearingCalendarWriteStatus::created,
         .processedAt = QDateTime::fromMSecsSinceEpoch(1714980000250, QTimeZone::utc())}};
    // Taken before the run, because the store's task will afterwards list the filed copies
    // instead.
    const QList<DeliveryDocument> staged = downloaded.documents;

    auto store = fixture.makeStore({downloaded});
    fixture.authorizeCaseRoot(*store);
    awaitTask(store->archiveTask(downloaded.id, false));

    const DeliveryTask task = *store->task(downloaded.id);
    // The later checks read fields that a completed archive fills in, so the test stops here with
    // the note as the reason.
    ASSERT_EQ(task.status, DeliveryTaskStatus::completed) << task.auditNote.toStdString();
    // The conflicting copy gets a date and time between base name and extension. Writing it out
    // here needs the fixture to yield the same stamp on each run.
    const QString conflictName = QStringLiteral("起诉状-20240506-150801.pdf");
    // Maps names to digests. Three documents leave four files, because the user's own copy keeps
    // its name and bytes and the conflicting one is added beside it. Comparing the whole map also
    // catches an extra or altered file.
    const QMap<QString, QString> expectedFolder{
        {QStringLiteral("判决书.pdf"), sha256Hex(ArchiveStoreFixture::pdfBytes(QStringLiteral("判决书.pdf")))},
        {QStringLiteral("传票.pdf"), sha256Hex(ArchiveStoreFixture::pdfBytes(QStringLiteral("传票.pdf")))},
        {QStringLiteral("起诉状.pdf"), sha256Hex(QByteArrayLiteral("%PDF-1.4 the user's own copy"))},
        {conflictName, sha256Hex(ArchiveStoreFixture::pdfBytes(QStringLiteral("起诉状.pdf")))},
    };
    EXPECT_EQ(folderContents(folder), expectedFolder);

    ASSERT_EQ(task.documents.size(), 3);
    EXPECT_EQ(task.filedDocuments, task.documents);
    // The staged list survives next to the filed one, with its old names and paths.
    EXPECT_EQ(task.archiveSourceDocuments, staged);
    // Filing keeps order, IDs and digests and changes just where a document lies and, on a
    // conflict, its name. For the duplicate the path is that of the file that was already there.
    for (qsizetype index = 0; index < staged.size(); ++index) {
        EXPECT_EQ(task.documents.at(index).id, staged.at(index).id);
        EXPECT_EQ(task.documents.at(index).sha256, staged.at(index).sha256);
        EXPECT_EQ(task.documents.at(index).localPath, folder + QLatin1Char('/') + task.documents.at(index).name);
    }
    EXPECT_EQ(task.documents.at(2).name, conflictName);
    EXPECT_EQ(task.matchedCasePath, folder);
    EXPECT_TRUE(task.archiveDirectoryBookmarkData.has_value());
    ASSERT_TRUE(task.archiveDirectoryRecords.has_value());
    // A first archive adds one directory record, whose documents must equal those now listed on
    // the task.
    ASSERT_EQ(task.archiveDirectoryRecords->size(), 1);
    const CaseArchiveDirectoryRecord &record = task.archiveDirectoryRecords->first();
    EXPECT_EQ(record.directoryPath, folder);
    EXPECT_EQ(record.documents, task.documents);
    EXPECT_EQ(record.operation, CaseArchiveOperation::initialArchive);
    ASSERT_TRUE(record.filedAt.has_value());
    // The filing time is likewise stored without a fraction of a second.
    EXPECT_EQ(record.filedAt->toMSecsSinceEpoch() % 1000, 0);

    // The summons read from the staged copy now names the copy in the case folder.
    ASSERT_TRUE(task.summons.has_value());
    EXPECT_EQ(task.summons->first().documentName, QStringLiteral("传票.pdf"));
    EXPECT_EQ(task.summons->first().sourcePDFPath, folder + QStringLiteral("/传票.pdf"));
    // 1714980000250 went in, so the 250 milliseconds are dropped and the second itself stays the
    // same.
    EXPECT_EQ(task.hearingCalendarRecords->first().processedAt.toMSecsSinceEpoch(), 1714980000000);

    // The 3 counts each document of the task: one new copy, one duplicate and one conflict. The
    // duplicate is included although nothing was copied for it.
    EXPECT_EQ(task.auditNote, QStringLiteral("已归档 3 份 PDF 到唯一匹配案件目录；重复 1 份，冲突保留 1 份。"
                                             "未推断或改变案件审理、执行状态。"));
    EXPECT_EQ(task.archiveAuditComplete, true);
    // A complete audit means the flag is true and the pending list is absent, not merely empty.
    EXPECT_FALSE(task.pendingArchiveAuditEvents.has_value());
    const CaseArchiveState state = store->archiveState(task.id);
    ASSERT_EQ(state.kind, CaseArchiveState::Kind::succeeded) << state.detail.toStdString();
    EXPECT_EQ(state.summary.documentCount, 3);
    EXPECT_EQ(state.summary.duplicateCount, 1);
    EXPECT_EQ(state.summary.conflictCount, 1);
    EXPECT_FALSE(store->activeArchiveTaskID());

    // The log may hold events that do not belong to this task, so they are filtered out while the
    // order is kept.
    QList<AuditEvent> archiveEvents;
    for (const AuditEvent &event : fixture.auditEvents()) {
        if (event.taskID == task.id)
            archiveEvents.append(event);
    }
    // One planned event comes first, followed by one event per document in document order, whose
    // kind tells which path that document took.
    EXPECT_EQ(kindsOf(archiveEvents),
              (QList<AuditEventKind>{AuditEventKind::archivePlanned, AuditEventKind::documentArchived,
                                     AuditEventKind::documentArchiveDeduplicated,
                                     AuditEventKind::documentArchiveConflictPreserved}));
    for (const AuditEvent &event : archiveEvents) {
        EXPECT_EQ(event.archiveOperation, CaseArchiveOperation::initialArchive);
        EXPECT_EQ(event.matchBasis, CaseMatchBasis::caseNumber);
        EXPECT_EQ(event.caseNumber, downloaded.caseNumber);
        EXPECT_EQ(event.messageRowID, downloaded.messageID);
    }
    // Index 3 is the third document, as index 0 is the planned event. It is logged under the name
    // it has on disk, not the one it was downloaded with.
    EXPECT_EQ(archiveEvents.at(3).documentName, conflictName);
    EXPECT_EQ(fixture.savedTasks(), store->tasks());
}

TEST_F(ArchiveWorkflowTest, TheOutcomeNamesTheLeftoversOfAnInterruptedRunItRemoved)
{
    const QString folder = fixture.makeCaseFolder(1);
    // Has the form of a temporary file: a leading dot, an ID and the .tmp ending. The archive has
    // to recognise it without any record of the earlier run.
    const QString leftover = folder + QStringLiteral("/.tessarune-0f0e0d0c-0b0a-0908-0706-050403020100.tmp");
    writeTestFile(leftover, QByteArrayLiteral("%PDF-1.4 cut short"));
    // Sets the mode explicitly, so it does not depend on the umask of the test process.
    QFile::setPermissions(leftover, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const DeliveryTask downloaded = fixture.downloadedTask(1, {QStringLiteral("判决书.pdf")});
    auto store = fixture.makeStore({downloaded});
    fixture.authorizeCaseRoot(*store);
    awaitTask(store->archiveTask(downloaded.id, false));

    const DeliveryTask task = *store->task(downloaded.id);
    ASSERT_EQ(task.status, DeliveryTaskStatus::completed) << task.auditNote.toStdString();
    EXPECT_FALSE(QFile::exists(leftover));
    // The cleanup is reported in the note with its count, so removing a file from a case folder
    // does not go unmentioned.
    EXPECT_TRUE(task.auditNote.contains(QStringLiteral("已清理 1 个上次中断时留下的临时文件。")))
        << task.auditNote.toStdString();
}

TEST_F(ArchiveWorkflowTest, SaveFailureAfterCopyingRemovesTheNewFilesAndKeepsTheTaskDownloaded)
{
    const QString folder = fixture.makeCaseFolder(2);
    const DeliveryTask downloaded = fixture.downloadedTask(2, {QStringLiteral("裁定书.pdf")});
    auto store = fixture.makeStore({downloaded});
    fixture.authorizeCaseRoot(*store);
    // Taken after authorization, so the slice compared below holds just the events of this run.
    const qsizetype eventsBefore = fixture.auditEvents().size();

    // Hits the save that follows the copying. The counter covers one save, so the failure record
    // written afterwards gets through.
    fixture.taskStore->failingSaves = 1;
    awaitTask(store->archiveTask(downloaded.id, false));

    EXPECT_TRUE(folderContents(folder).isEmpty());
    const DeliveryTask task = *store->task(downloaded.id);
    EXPECT_EQ(task.status, DeliveryTaskStatus::downloaded);
    // The documents must still point to the staged copies, since the filed ones have been removed
    // and a retry reads from here.
    EXPECT_EQ(task.documents, downloaded.documents);
    EXPECT_EQ(task.archiveFailureCategory, CaseArchiveFailureCategory::unknown);
    EXPECT_EQ(task.auditNote, QStringLiteral("归档未完成；正式目录中的本次新建文件已回滚，可重新校验后重试。"));
    const CaseArchiveState state = store->archiveState(task.id);
    EXPECT_EQ(state.kind, CaseArchiveState::Kind::failed);
    EXPECT_TRUE(state.retryable);
    // The state carries the actual error, while the note on the task stays a general sentence
    // about the rollback.
    EXPECT_TRUE(state.detail.contains(QStringLiteral("renameat2"))) << state.detail.toStdString();
    // A rollback does not take the planned event out of the log; the failure is added after it.
    EXPECT_EQ(kindsOf(fixture.auditEvents().mid(eventsBefore)),
              (QList<AuditEventKind>{AuditEventKind::archivePlanned, AuditEventKind::documentArchiveFailed}));
    EXPECT_FALSE(store->activeArchiveTaskID());

    // Retryable: the next call files it.
    awaitTask(store->archiveTask(downloaded.id, false));
    EXPECT_EQ(store->task(downloaded.id)->status, DeliveryTaskStatus::completed);
    // The plain name, without a date and time, shows that the rollback had freed it. A forgotten
    // copy would have shown up as a duplicate or a conflict.
    EXPECT_EQ(folderContents(folder).keys(), QStringList{QStringLiteral("裁定书.pdf")});
}

TEST_F(ArchiveWorkflowTest, TaskIgnoredWhileCopyingKeepsItsNewStateAndTheCaseFolderNoneOfTheCopies)
{
    const QString folder = fixture.makeCaseFolder(2);
    const DeliveryTask downloaded = fixture.downloadedTask(2, {QStringLiteral("裁定书.pdf")});
    // The task leaves the downloaded state while the archiver works.
    DeliveryStore *hooked = nullptr;
    // Set before the store exists, so it captures the pointer by reference; the pointer is filled
    // in below, ahead of the archive call. The hook runs on the archiver's thread.
    fixture.beforePlanning = [&](int, const QString &) {
        // Sends the change to the application thread and blocks the archiver until it is applied,
        // so the task has left the downloaded state before planning goes on. This works because
        // awaitTask keeps events running there; a blocking call from that same thread would
        // deadlock.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                // Applied at once; its save goes on after this returns.
                const QCoro::Task<bool> changing = DeliveryStoreTestAccess::updateTask(
                    *hooked, downloaded.id, [](DeliveryTask &task) { task.status = DeliveryTaskStatus::ignored; });
            },
            Qt::BlockingQueuedConnection);
    };
    auto store = fixture.makeStore({downloaded});
    hooked = store.get();
    fixture.authorizeCaseRoot(*store);
    const QString noteBefore = store->task(downloaded.id)->auditNote;

    awaitTask(store->archiveTask(downloaded.id, false));

    // The archive may complete a task only while it is still downloaded. When that no longer
    // holds, its copies must go, just as after a failed save.
    EXPECT_TRUE(folderContents(folder).isEmpty());
    const DeliveryTask task = *store->task(downloaded.id);
    EXPECT_EQ(task.status, DeliveryTaskStatus::ignored);
    EXPECT_EQ(task.documents, downloaded.documents);
    // Recording a failure changes downloaded tasks alone, so the ignored one keeps its old note.
    EXPECT_EQ(task.auditNote, noteBefore);
    const CaseArchiveState state = store->archiveState(downloaded.id);
    EXPECT_EQ(state.kind, CaseArchiveState::Kind::failed);
    EXPECT_TRUE(state.retryable);
    // The run did begin, so its failure is logged although nothing about it is written into the
    // task.
    EXPECT_EQ(fixture.auditEvents().last().kind, AuditEventKind::documentArchiveFailed);
    EXPECT_FALSE(store->activeArchiveTaskID());
}

TEST_F(ArchiveWorkflowTest, UnwritableAuditLogCompletesTheArchiveAndABackfillWritesEachPendingEventOnce)
{
    fixture.makeCaseFolder(3);
    const DeliveryTask downloaded =
        fixture.downloadedTask(3, {QStringLiteral("判决书.pdf"), QStringLiteral("通知书.pdf")});
    auto store = fixture.makeStore({downloaded});
    fixture.authorizeCaseRoot(*store);
    const qsizetype eventsBefore = fixture.auditEvents().size();

    // Broken after authorization, so the setup still logs normally and the archive is what meets
    // the unusable log.
    breakAuditLog();
    awaitTask(store->archiveTask(downloaded.id, false));

    DeliveryTask task = *store->task(downloaded.id);
    // A log that cannot be written does not undo the archive: the copies are in place and the task
    // is saved as completed.
    ASSERT_EQ(task.status, DeliveryTaskStatus::completed);
    EXPECT_EQ(task.archiveAuditComplete, false);
    ASSERT_TRUE(task.pendingArchiveAuditEvents.has_value());
    // Copied now, because the retries change the task and the IDs are needed for the comparisons
    // below.
    const QList<AuditEvent> pending = *task.pendingArchiveAuditEvents;
    // Two documents give three events, the plan and one for each, and all of them wait since none
    // could be written.
    EXPECT_EQ(kindsOf(pending), (QList<AuditEventKind>{AuditEventKind::archivePlanned, AuditEventKind::documentArchived,
                                                       AuditEventKind::documentArchived}));
    EXPECT_TRUE(task.auditNote.endsWith(pendingSuffix));
    // Failed and retryable on a completed task means that the audit can be backfilled. It does not
    // invite a second copy, which is why the retry check below is true and the rearchive check
    // false.
    EXPECT_EQ(store->archiveState(task.id),
              CaseArchiveState::failed(
                  QStringLiteral("文书已归档，但本地审计写入未完成；可直接补写审计，不会再次复制文件。"), true));
    EXPECT_EQ(store->auditConnectionState().kind, ServiceConnectionState::Kind::failed);
    EXPECT_TRUE(store->canRetryArchiveAudit(task));
    EXPECT_FALSE(store->canRearchive(task));
    // Completed but without a full audit, the task still counts as pending and so remains visible
    // for follow-up.
    EXPECT_EQ(store->pendingArchiveTasks().size(), 1);

    // Still broken: the retry leaves everything pending and releases the marker.
    awaitTask(store->retryArchiveAudit(task.id));
    EXPECT_EQ(store->archiveState(task.id),
              CaseArchiveState::failed(
                  QStringLiteral("审计补写仍未完成；归档文件没有再次复制，可在修复审计存储后重试。"), true));
    // The events must be unchanged, IDs included, because a later retry uses those IDs to see what
    // the log already holds.
    EXPECT_EQ(store->task(task.id)->pendingArchiveAuditEvents, pending);
    EXPECT_FALSE(store->activeArchiveTaskID());

    // Repaired, with the planned event already written by an earlier attempt.
    repairAuditLog();
    // Mimics an attempt that stopped after one event. The retry must skip this one and append the
    // other two.
    ASSERT_TRUE(awaitTask(store->appendAuditEventIfAbsent(pending.first())));
    awaitTask(store->retryArchiveAudit(task.id));

    task = *store->task(task.id);
    EXPECT_EQ(task.archiveAuditComplete, true);
    EXPECT_FALSE(task.pendingArchiveAuditEvents.has_value());
    EXPECT_FALSE(task.auditNote.contains(QStringLiteral("本地审计待确认完成")));
    // Equal to the note of a run whose audit worked at once, so the suffix is gone and the rest is
    // untouched.
    EXPECT_EQ(task.auditNote, QStringLiteral("已归档 2 份 PDF 到唯一匹配案件目录；重复 0 份，冲突保留 0 份。"
                                             "未推断或改变案件审理、执行状态。"));
    const CaseArchiveState state = store->archiveState(task.id);
    ASSERT_EQ(state.kind, CaseArchiveState::Kind::succeeded);
    // The backfill copies nothing, yet its success state has to show the counts of the original
    // archive.
    EXPECT_EQ(state.summary.documentCount, 2);
    EXPECT_FALSE(store->canRetryArchiveAudit(task));
    EXPECT_TRUE(store->pendingArchiveTasks().isEmpty());

    const QList<AuditEvent> written = fixture.auditEvents().mid(eventsBefore);
    // Three IDs in the original order: the one appended by hand and the two from the retry, with
    // no repeats.
    EXPECT_EQ(idsOf(written), idsOf(pending));
    EXPECT_EQ(fixture.savedTasks(), store->tasks());
}

// Appending the events and saving the completed flag are two steps, and here the second one fails
// after the first has succeeded.
TEST_F(ArchiveWorkflowTest, BackfillWhoseCompletionCannotBeSavedAppendsNothingTwiceOnRetry)
{
    fixture.makeCaseFolder(4);
    const DeliveryTask downloaded = fixture.downloadedTask(4, {QStringLiteral("判决书.pdf")});
    auto store = fixture.makeStore({downloaded});
    fixture.authorizeCaseRoot(*store);
    breakAuditLog();
    awaitTask(store->archiveTask(downloaded.id, false));
    repairAuditLog();
    // Counted after the repair, as the log could not take the archive's events while it was
    // broken.
    const qsizetype eventsBefore = fixture.auditEvents().size();

    // Strikes the save after the appends, which leaves the events in the log and the task still
    // marked incomplete.
    fixture.taskStore->failingSaves = 1;
    awaitTask(store->retryArchiveAudit(downloaded.id));
    EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::failed);
    EXPECT_TRUE(store->syncState().detail.startsWith(QStringLiteral("审计补写状态保存失败：")));
    EXPECT_EQ(store->archiveState(downloaded.id).detail,
              QStringLiteral("审计补写仍未完成；归档文件没有再次复制，可在修复审计存储后重试。"));
    EXPECT_EQ(store->task(downloaded.id)->archiveAuditComplete, false);
    // Both events, the plan and the single document, are written although the retry as a whole is
    // reported as unfinished.
    EXPECT_EQ(fixture.auditEvents().size(), eventsBefore + 2);

    awaitTask(store->retryArchiveAudit(downloaded.id));
    EXPECT_EQ(store->task(downloaded.id)->archiveAuditComplete, true);
    // Still plus 2: the second retry finds both IDs in the log, appends nothing and just saves the
    // flag that was missing.
    EXPECT_EQ(fixture.auditEvents().size(), eventsBefore + 2);
    EXPECT_EQ(fixture.savedTasks(), store->tasks());
}

TEST_F(ArchiveWorkflowTest, BulkArchiveFilesEveryArchivableTaskAndCountsTheRefusedOne)
{
    fixture.makeCaseFolder(5);
    fixture.makeCaseFolder(6);
    const QString movedAway = fixture.makeCaseFolder(7);
    const DeliveryTask first = fixture.downloadedTask(5, {QStringLiteral("a.pdf")});
    const DeliveryTask second = fixture.downloadedTask(6, {QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    const DeliveryTask third = fixture.downloadedTask(7, {QStringLiteral("d.pdf")});
    auto store = fixture.makeStore({first, second, third});
    fixture.authorizeCaseRoot(*store);
    // The index was built while the three folders were ordinary ones, so the third task still
    // counts as archivable and is attempted.
    ASSERT_EQ(store->archivableTasks().size(), 3);

    // The third case folder becomes a link to a folder outside the case root after indexing.
    const QString outside = fixture.folders.root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir(movedAway).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, movedAway));

    const ArchiveBatchSummary summary = awaitTask(store->archiveAllArchivableTasks());
    // 3 attempted, 2 archived and 1 remaining: one refused task does not stop the batch or undo
    // the others.
    EXPECT_EQ(summary, (ArchiveBatchSummary{.attemptedCount = 3, .archivedCount = 2, .remainingCount = 1}));
    EXPECT_TRUE(store->isTaskCompleted(first.id));
    EXPECT_TRUE(store->isTaskCompleted(second.id));
    EXPECT_FALSE(store->isTaskCompleted(third.id));
    // A folder outside the root is a safety failure and not retryable, which is why the second
    // batch below attempts 0 tasks while 1 remains.
    EXPECT_EQ(store->archiveState(third.id),
              CaseArchiveState::failed(QStringLiteral("匹配目录不在当前授权的案件根目录内，已停止归档。"), false));
    EXPECT_EQ(store->task(third.id)->archiveFailureCategory, CaseArchiveFailureCategory::targetSafety);
    // The refusal must come before any write, or the copy would have gone through the link.
    EXPECT_TRUE(folderContents(outside).isEmpty());

    // Nothing archivable is left; the refused task still waits.
    EXPECT_EQ(awaitTask(store->archiveAllArchivableTasks()),
              (ArchiveBatchSummary{.attemptedCount = 0, .archivedCount = 0, .remainingCount = 1}));
}

TEST_F(ArchiveWorkflowTest, RefreshReindexesThenArchivesWhatBecameArchivable)
{
    fixture.makeCaseFolder(8);
    const DeliveryTask matched = fixture.downloadedTask(8, {QStringLiteral("a.pdf")});
    // Has no folder when the root is indexed, so just one of the two tasks is archivable at first.
    const DeliveryTask laterFolder = fixture.downloadedTask(9, {QStringLiteral("b.pdf")});
    auto store = fixture.makeStore({matched, laterFolder});
    fixture.authorizeCaseRoot(*store);
    ASSERT_EQ(store->archivableTasks().size(), 1);

    // The existing index does not know this folder; the refresh has to read the root again before
    // it picks the tasks to archive.
    fixture.makeCaseFolder(9);
    ASSERT_TRUE(store->canRefreshPendingArchives());
    // The progress text is replaced by the final one before the refresh returns, so it is
    // collected from the signal. Repeats in a row are skipped, since changed may also fire for
    // other reasons.
    QList<std::optional<QString>> messages;
    QObject::connect(store.get(), &DeliveryStore::changed, [&] {
        if (messages.isEmpty() || messages.last() != store->pendingArchiveRefreshMessage())
            messages.append(store->pendingArchiveRefreshMessage());
    });
    awaitTask(store->refreshPendingArchives());

    EXPECT_TRUE(store->isTaskCompleted(matched.id));
    EXPECT_TRUE(store->isTaskCompleted(laterFolder.id));
    EXPECT_EQ(store->pendingArchiveRefreshMessage(), QStringLiteral("已重读目录，归档 2 项，仍待归档 0 项。"));
    // Shows that both tasks were picked after the new index was in place; with the old one the
    // total would have been 1.
    EXPECT_TRUE(messages.contains(QStringLiteral("正在归档 2/2 项…")));
    EXPECT_FALSE(store->isRefreshingPendingArchives());
    EXPECT_FALSE(store->isProcessingDeliveries());
    // With no task left pending there is nothing to refresh, so the action is withdrawn again.
    EXPECT_FALSE(store->canRefreshPendingArchives());
}

TEST_F(ArchiveWorkflowTest, StoppedRefreshArchivesNothingFurtherAndAFailedReindexReportsIt)
{
    fixture.makeCaseFolder(10);
    fixture.makeCaseFolder(11);
    const DeliveryTask first = fixture.downloadedTask(10, {QStringLiteral("a.pdf")});
    const DeliveryTask second = fixture.downloadedTask(11, {QStringLiteral("b.pdf")});
    auto store = fixture.makeStore({first, second});
    fixture.authorizeCaseRoot(*store);

    std::stop_source stop;
    // Stopped before the start, which makes the result certain: the directory is still read again,
    // but no archive begins.
    stop.request_stop();
    awaitTask(store->refreshPendingArchives(stop.get_token()));
    // 0 archived and 2 remaining, and because tasks remain the message adds advice that is absent
    // when the count is 0.
    EXPECT_EQ(store->pendingArchiveRefreshMessage(),
              QStringLiteral("已重读目录，归档 0 项，仍待归档 2 项。未匹配、匹配不唯一或校验未通过的事项请逐条核对。"));
    // A stopped refresh must release the processing state too, or the next one could not start.
    EXPECT_FALSE(store->isProcessingDeliveries());
    EXPECT_FALSE(store->isTaskCompleted(first.id));

    // With the root gone the reading itself fails, and the message must say so instead of giving
    // counts.
    ASSERT_TRUE(QDir(fixture.caseRoot()).removeRecursively());
    awaitTask(store->refreshPendingArchives());
    EXPECT_EQ(store->pendingArchiveRefreshMessage(),
              QStringLiteral("目录重读失败，请在设置中检查案件根目录授权后重试。暂存文书仍保留。"));
    // The failing path ends early but still has to clear the refreshing flag.
    EXPECT_FALSE(store->isRefreshingPendingArchives());
    EXPECT_FALSE(store->isTaskCompleted(first.id));
}

} // namespace
