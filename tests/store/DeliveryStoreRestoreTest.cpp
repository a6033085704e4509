/*
 * Checks how a store picks up after a run that ended early, using only the saved tasks and the
 * audit log. One part feeds a task and its history to the restore step and looks at the download,
 * archive and re-archive states it sets. The others work out which audit lines were never written
 * after a save, first through the static functions alone and then through a full start over files
 * on disk. Throughout, the order of events and the exact task they name decide the result.
 */
#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "StoreTestSupport.h"

#include "model/JSONLAuditStore.h"

#include <gtest/gtest.h>

namespace {

// The expected texts are spelled out in full here and in the table, so a change to a message shown
// after a restart fails a row.
const QString interruptedDownload = QStringLiteral(
    "上次下载未完成。新版会等待法院页面最多60秒并兼容 JSON 响应，可点击“重新安全下载”。");
// Expected when the history shows that the archive failed; the next text is for one that was
// planned and then shows no ending.
const QString retryableArchive = QStringLiteral("上次归档未完成。案件目录和暂存文件仍会重新校验，可点击“重新归档”。");
const QString cutShortArchive = QStringLiteral(
    "上次归档可能在处理中断。暂存源仍保留；重新归档会先核验并复用同哈希副本，不会覆盖既有文件。");

// One task with its history, and the states expected after the restore. An absent state means that
// the store must hold no entry for the task, not that it holds a default one.
struct RestoreRow {
    const char *name;
    DeliveryTaskStatus status;
    std::function<void(DeliveryTask &)> prepare;
    // Kinds of event from oldest to newest. The order counts, because a later event can settle or
    // replace an earlier one.
    std::vector<AuditEventKind> history;
    std::optional<CourtDownloadState> download;
    std::optional<CaseArchiveState> archive;
    // Whether the re-archive state must be set as well; it is then expected to equal the archive
    // state of the row.
    bool rearchive = false;
    // The note the task shows afterwards; its own note when absent.
    std::optional<QString> note = std::nullopt;
};

// Notes of a download that handed its task to the automatic archive.
const QString linkClaim = QStringLiteral("已下载 2 份 PDF，正在自动归档到唯一匹配案件目录。");
const QString bodyOnlyClaim = QStringLiteral("已将完整 12368 短信正文生成 PDF，正在自动归档到唯一匹配案件目录。");

// An audit event still owed by a filed task. Its operation tells the restore whether a first
// archive or a corrective one was being recorded.
AuditEvent pendingEvent(CaseArchiveOperation operation)
{
    AuditEvent event = DeliveryStore::makeAuditEvent(AuditEventKind::documentArchived, AuditOutcome::succeeded);
    event.archiveOperation = operation;
    return event;
}

// The first two rows show how history is read. After planned, failed, planned, the later plan
// replaces the failure and no download state is set. After planned, failed, summons recognised,
// the last event says nothing about the download, so the failure stands. Archive rows work alike:
// planned then archived leaves no state, planned alone counts as cut short, and planned then
// failed can be retried.
const RestoreRow restoreRows[] = {
    {"retryCutShortAfterFailure", DeliveryTaskStatus::readyToDownload, [](DeliveryTask &) {},
     {AuditEventKind::downloadPlanned, AuditEventKind::documentDownloadFailed, AuditEventKind::downloadPlanned},
     std::nullopt, std::nullopt},
    {"lastDownloadFailed", DeliveryTaskStatus::readyToDownload, [](DeliveryTask &) {},
     {AuditEventKind::downloadPlanned, AuditEventKind::documentDownloadFailed, AuditEventKind::summonsRecognized},
     CourtDownloadState::failed(interruptedDownload, true), std::nullopt},
    {"downloadedIgnoresDownloadHistory", DeliveryTaskStatus::downloaded, [](DeliveryTask &) {},
     {AuditEventKind::documentDownloadFailed}, std::nullopt, std::nullopt},
    {"categoryDecidesBeforeFlag", DeliveryTaskStatus::downloaded,
     [](DeliveryTask &t) {
         // The two fields disagree on purpose. The recorded category wins, so the state is not
         // retryable although the flag says it is.
         t.archiveFailureCategory = CaseArchiveFailureCategory::sourceSafety;
         t.archiveFailureRetryable = true;
     },
     {}, std::nullopt,
     CaseArchiveState::failed(
         QStringLiteral("上次归档未通过暂存文书安全校验，自动重试已停止；请转入人工处理。"), false)},
    {"targetSafetyOfOwnFolder", DeliveryTaskStatus::downloaded,
     [](DeliveryTask &t) {
         // For this category the basis of the match picks the advice: a folder chosen by hand has
         // to be chosen again, while the next row, without that basis, points to the case root and
         // its index.
         t.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety;
         t.matchBasis = CaseMatchBasis::manualArchiveDirectory;
     },
     {}, std::nullopt,
     CaseArchiveState::failed(QStringLiteral("上次归档未通过所选本案目录的安全校验；请重新选择本案目录。"), false)},
    {"targetSafetyUnderCaseRoot", DeliveryTaskStatus::downloaded,
     [](DeliveryTask &t) { t.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety; }, {}, std::nullopt,
     CaseArchiveState::failed(
         QStringLiteral("上次归档未通过案件目录安全校验；重新选择并索引案件根目录后可再次判断。"), false)},
    {"flagNotRetryable", DeliveryTaskStatus::downloaded, [](DeliveryTask &t) { t.archiveFailureRetryable = false; },
     {AuditEventKind::documentArchived}, std::nullopt,
     CaseArchiveState::failed(QStringLiteral("上次归档未通过安全校验，自动重试已停止；请转入人工处理。"), false)},
    {"archiveEndedWell", DeliveryTaskStatus::downloaded, [](DeliveryTask &) {},
     {AuditEventKind::archivePlanned, AuditEventKind::documentArchived}, std::nullopt, std::nullopt},
    {"archiveCutShort", DeliveryTaskStatus::downloaded, [](DeliveryTask &) {}, {AuditEventKind::archivePlanned},
     std::nullopt, CaseArchiveState::failed(cutShortArchive, true)},
    {"archiveFailedLast", DeliveryTaskStatus::downloaded, [](DeliveryTask &) {},
     {AuditEventKind::archivePlanned, AuditEventKind::documentArchiveFailed}, std::nullopt,
     CaseArchiveState::failed(retryableArchive, true)},
    {"completedWithoutFlag", DeliveryTaskStatus::completed, [](DeliveryTask &) {}, {}, std::nullopt, std::nullopt},
    {"completedWithPendingEvents", DeliveryTaskStatus::completed,
     [](DeliveryTask &t) {
         // The task is filed but its audit is not complete. With events kept for writing, the
         // restore offers a retry that adds only the log lines. The row completedNothingToBackfill
         // has the same flag and no events, so nothing can be written accurately and no retry is
         // offered.
         t.archiveAuditComplete = false;
         t.pendingArchiveAuditEvents = QList<AuditEvent>{pendingEvent(CaseArchiveOperation::initialArchive),
                                                         pendingEvent(CaseArchiveOperation::initialArchive)};
     },
     {}, std::nullopt,
     CaseArchiveState::failed(QStringLiteral("文书已归档，待补写本地审计；此操作只补日志，不会再次复制文件。"), true)},
    {"completedRearchivePending", DeliveryTaskStatus::completed,
     [](DeliveryTask &t) {
         // One corrective event is enough to set the re-archive state next to the archive state,
         // both with the same text.
         t.archiveAuditComplete = false;
         t.pendingArchiveAuditEvents = QList<AuditEvent>{pendingEvent(CaseArchiveOperation::correctiveRearchive)};
     },
     {}, std::nullopt,
     CaseArchiveState::failed(QStringLiteral("文书已归档，待补写本地审计；此操作只补日志，不会再次复制文件。"), true),
     true},
    {"completedNothingToBackfill", DeliveryTaskStatus::completed, [](DeliveryTask &t) { t.archiveAuditComplete = false; },
     {}, std::nullopt,
     CaseArchiveState::failed(QStringLiteral("文书已归档，但旧任务没有可准确补写的审计事件；请人工检查审计日志。"),
                              false)},
    {"claimedArchiveNeverBegan", DeliveryTaskStatus::downloaded, [](DeliveryTask &t) { t.auditNote = linkClaim; },
     {AuditEventKind::downloadPlanned, AuditEventKind::documentDownloaded}, std::nullopt,
     CaseArchiveState::failed(cutShortArchive, true), false, cutShortArchive},
    {"claimedBodyOnlyArchiveCutShort", DeliveryTaskStatus::downloaded,
     [](DeliveryTask &t) { t.auditNote = bodyOnlyClaim; }, {AuditEventKind::archivePlanned}, std::nullopt,
     CaseArchiveState::failed(cutShortArchive, true), false, cutShortArchive},
    {"claimedArchiveFailedBeforeItsRecord", DeliveryTaskStatus::downloaded,
     [](DeliveryTask &t) { t.auditNote = linkClaim; },
     {AuditEventKind::archivePlanned, AuditEventKind::documentArchiveFailed}, std::nullopt,
     CaseArchiveState::failed(retryableArchive, true), false, retryableArchive},
    {"claimedArchiveWithRecordedFailureKeepsItsNote", DeliveryTaskStatus::downloaded,
     [](DeliveryTask &t) {
         // The note alone would mark an archive that never reported back, and the rows above
         // expect such a note to be replaced. A recorded failure category shows that the end was
         // recorded, so here the task keeps its own note, while the state still offers a retry
         // even with an empty history.
         t.auditNote = linkClaim;
         t.archiveFailureCategory = CaseArchiveFailureCategory::transient;
     },
     {}, std::nullopt, CaseArchiveState::failed(retryableArchive, true)},
    {"reviewTaskGetsNothing", DeliveryTaskStatus::pendingReview, [](DeliveryTask &) {},
     {AuditEventKind::documentDownloadFailed, AuditEventKind::archivePlanned}, std::nullopt, std::nullopt},
};

class RestoreInterruptedWorkTest : public testing::TestWithParam<RestoreRow> {};

// The history is written to a real audit log, with events of another task and without a task between
// them, and read back before the store restores from it.
TEST_P(RestoreInterruptedWorkTest, RebuildsTheStateThePreviousRunEndedWith)
{
    // A copy of the task stays in the test, so the note can later be compared with the one it had
    // before the restore.
    const RestoreRow &row = GetParam();
    StoreFolders folders;
    DeliveryTask task = makeTask(1, row.status);
    row.prepare(task);
    DeliveryTask bystander = makeTask(2, DeliveryTaskStatus::readyToDownload);

    // Writes to the same audit file path that the folders give their store, and each append is
    // awaited so that the lines keep the order of the row.
    JSONLAuditStore audit(folders.auditFile());
    for (AuditEventKind kind : row.history) {
        // The outcome is succeeded even for kinds that report a failure, so the expected states
        // can only follow from the kind of event.
        AuditEvent event = DeliveryStore::makeTaskAuditEvent(kind, AuditOutcome::succeeded, task);
        awaitTask(audit.append(event));
        AuditEvent unrelated = DeliveryStore::makeTaskAuditEvent(AuditEventKind::documentDownloadFailed,
                                                                 AuditOutcome::failed, bystander);
        // The event is built from the other task and then loses its id, leaving a failed download
        // that names no task. It follows each event of the row, so a restore that looked only at
        // the newest line would go wrong.
        unrelated.taskID.reset();
        awaitTask(audit.append(unrelated));
    }
    const auto store = folders.makeStore({task, bystander});
    // Called directly with the loaded events, without the rest of a start, so no other step can
    // set or clear a state.
    store->restoreInterruptedWork(awaitTask(audit.loadEvents()));

    // Checked in both directions: a state the row does not expect fails here, which comparing
    // values only where one is given would let through.
    EXPECT_EQ(store->downloadStates().contains(task.id), row.download.has_value());
    if (row.download) {
        EXPECT_EQ(store->downloadState(task.id), *row.download);
    }
    EXPECT_EQ(store->archiveStates().contains(task.id), row.archive.has_value());
    if (row.archive) {
        EXPECT_EQ(store->archiveState(task.id), *row.archive);
    }
    EXPECT_EQ(store->rearchiveStates().contains(task.id), row.rearchive);
    if (row.rearchive) {
        EXPECT_EQ(store->rearchiveState(task.id), *row.archive);
    }
    // The failures without a task must not be pinned on the other task either.
    EXPECT_FALSE(store->downloadStates().contains(bystander.id));
    // Without an expected note the task must still show the one it had, so a restore that rewrote
    // notes too freely would fail.
    EXPECT_EQ(store->task(task.id)->auditNote, row.note.value_or(task.auditNote));
}

INSTANTIATE_TEST_SUITE_P(Rows, RestoreInterruptedWorkTest, testing::ValuesIn(restoreRows),
                         [](const testing::TestParamInfo<RestoreRow> &info) { return info.param.name; });

} // namespace

namespace {

// The staged-document lines a kill between the task's save and its audit appends leaves out, and only those.
TEST(MissingStagedDocumentLinesTest, NameEachStagedDocumentWithoutALineOfItsDownload)
{
    // Gives the documents of all tasks the same hash, so a lookup by hash alone could not tell one
    // task's file from another's.
    const auto withDocuments = [](DeliveryTask task, const QStringList &names) {
        for (const QString &name : names)
            task.documents.append({.id = QUuid::createUuid(), .name = name, .sha256 = QString(64, QLatin1Char('a')),
                                   .localPath = QStringLiteral("/staging/") + name});
        return task;
    };
    const DeliveryTask link = withDocuments(makeTask(1, DeliveryTaskStatus::downloaded), {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    // Has no link to download from: its document was made from the message, so the line to write
    // back is of the kind for a generated PDF.
    DeliveryTask notice = withDocuments(makeTask(2, DeliveryTaskStatus::downloaded), {QStringLiteral("通知.pdf")});
    notice.originalURL.reset();
    // Its document has no line in the log, and still none is expected, because the task is already
    // completed.
    const DeliveryTask archived = withDocuments(makeTask(3, DeliveryTaskStatus::completed), {QStringLiteral("d.pdf")});
    // Shares the name c.pdf with the first task. Its own line must not count for the other task's
    // document.
    const DeliveryTask other = withDocuments(makeTask(4, DeliveryTaskStatus::downloaded), {QStringLiteral("c.pdf")});
    const auto line = [](const DeliveryTask &task, AuditEventKind kind, const QString &name) {
        AuditEvent event = DeliveryStore::makeTaskAuditEvent(kind, AuditOutcome::succeeded, task);
        event.documentName = name;
        return event;
    };
    // For the first task, a.pdf is covered by its download and b.pdf by its deduplication, which
    // counts as well. For c.pdf there is only a line of another task and an archive plan, and
    // neither records its download, so it is the one to write back.
    const QList<AuditEvent> log{line(link, AuditEventKind::documentDownloaded, QStringLiteral("a.pdf")),
                                line(link, AuditEventKind::documentDeduplicated, QStringLiteral("b.pdf")),
                                line(other, AuditEventKind::documentDownloaded, QStringLiteral("c.pdf")),
                                line(link, AuditEventKind::archivePlanned, QStringLiteral("c.pdf"))};

    const QList<AuditEvent> missing =
        DeliveryStore::missingStagedDocumentEvents({link, notice, archived, other}, log);

    // One line for c.pdf and one for the notice, in the order of the task list. The size is
    // asserted first because the checks below index into the list.
    ASSERT_EQ(missing.size(), 2);
    EXPECT_EQ(missing.at(0).taskID, link.id);
    EXPECT_EQ(missing.at(0).kind, AuditEventKind::documentDownloaded);
    EXPECT_EQ(missing.at(0).documentName, QStringLiteral("c.pdf"));
    EXPECT_EQ(missing.at(0).messageRowID, link.messageID);
    EXPECT_EQ(missing.at(0).outcome, AuditOutcome::succeeded);
    EXPECT_EQ(missing.at(1).taskID, notice.id);
    EXPECT_EQ(missing.at(1).kind, AuditEventKind::messagePDFGenerated);
    EXPECT_EQ(missing.at(1).documentName, QStringLiteral("通知.pdf"));
}

// At start-up a line is back-filled only against a log read whole: past a damaged line, the document's
// own line may be among those the damage hid.
TEST(MissingStagedDocumentLinesTest, StartUpWritesThemBackOnlyAfterReadingTheWholeLog)
{
    for (const bool damaged : {false, true}) {
        StoreFolders folders;
        DeliveryTask task = makeTask(1, DeliveryTaskStatus::downloaded);
        task.documents.append({.id = QUuid::createUuid(), .name = QStringLiteral("a.pdf"),
                               .sha256 = QString(64, QLatin1Char('a')), .localPath = folders.stagingFolder() + QStringLiteral("/a.pdf")});
        // The task goes into the file and not into the list given to the store, so the start
        // itself has to load it.
        writeTestFile(folders.taskFile(), DeliveryTask::encodeList({task}));
        // The JSON breaks off inside a string, so the line cannot be parsed. Its cut-off kind also
        // does not match the text counted below.
        if (damaged)
            writeTestFile(folders.auditFile(), QByteArrayLiteral("{\"kind\": \"downloadPl\n"));

        const auto store = folders.makeStore({}, true);
        awaitTask(store->prepareLocalServicesIfNeeded());

        // Counts the quoted kind in the raw file, so the check does not depend on the reader that
        // has to cope with the damaged line.
        EXPECT_EQ(readTestFile(folders.auditFile()).count("\"documentDownloaded\""), damaged ? 0 : 1) << damaged;
    }
}

} // namespace

namespace {

// The kind and outcome of the import line expected for a task of the given status.
struct ImportLineRow {
    DeliveryTaskStatus status;
    AuditEventKind kind;
    AuditOutcome outcome;
};

// The import lines a quit or a kill between a sync's save and its audit append leaves out: one for each
// task from the Messages database that the log names nowhere, as the sync writes it for the task's status,
// in the list's order, then the sync's own line counting them.
TEST(MissingImportLinesTest, NameEachTaskTheLogNamesNowhereThenTheSync)
{
    // Only a task ready to download gets a succeeded match. One that has since been downloaded or
    // completed gets the same kind with the outcome stopped.
    const ImportLineRow rows[] = {
        {DeliveryTaskStatus::readyToDownload, AuditEventKind::caseMatchEvaluated, AuditOutcome::succeeded},
        {DeliveryTaskStatus::pendingReview, AuditEventKind::manualReviewRequired, AuditOutcome::stopped},
        {DeliveryTaskStatus::ignored, AuditEventKind::deliveryIgnored, AuditOutcome::stopped},
        {DeliveryTaskStatus::downloaded, AuditEventKind::caseMatchEvaluated, AuditOutcome::stopped},
        {DeliveryTaskStatus::completed, AuditEventKind::caseMatchEvaluated, AuditOutcome::stopped},
    };
    // The current size serves as the number of the next task, so the five rows get 0 to 4 and stay
    // clear of 10 and 11 used below.
    QList<DeliveryTask> unaudited;
    for (const ImportLineRow &row : rows)
        unaudited.append(makeTask(int(unaudited.size()), row.status));
    // Only the first task has a matched case, so its line must carry a match count of 1 and the
    // others 0.
    unaudited.first().matchedCasePath = QStringLiteral("/案件/甲");
    unaudited.first().matchBasis = CaseMatchBasis::caseNumber;
    // Its only line in the log is a planned download. Any line that names the task is taken as
    // proof that it was audited, so no import line is due.
    DeliveryTask audited = makeTask(10);
    DeliveryTask pasted = makeTask(11);
    // Pasted text does not come from a sync, so this task gets no import line although the log
    // never names it.
    pasted.source = DeliveryTaskSource::pastedText;
    // The earlier sync line names no task, and it must not stop a new sync line from being written
    // for the tasks left out.
    const QList<AuditEvent> log{
        DeliveryStore::makeTaskAuditEvent(AuditEventKind::downloadPlanned, AuditOutcome::succeeded, audited),
        DeliveryStore::makeAuditEvent(AuditEventKind::messagesSynchronized, AuditOutcome::succeeded)};

    // The two tasks that need no line are mixed in between the others, to show that skipping them
    // does not disturb the order.
    const QList<AuditEvent> missing = DeliveryStore::missingImportEvents(
        {unaudited[0], audited, unaudited[1], pasted, unaudited[2], unaudited[3], unaudited[4]}, log);

    // Five import lines and the closing sync line make six.
    ASSERT_EQ(missing.size(), std::size(rows) + 1);
    for (size_t index = 0; index < std::size(rows); ++index) {
        const AuditEvent &line = missing.at(qsizetype(index));
        const DeliveryTask &task = unaudited.at(qsizetype(index));
        EXPECT_EQ(line.taskID, task.id) << index;
        EXPECT_EQ(line.kind, rows[index].kind) << index;
        EXPECT_EQ(line.outcome, rows[index].outcome) << index;
        EXPECT_EQ(line.messageRowID, task.messageID) << index;
        EXPECT_EQ(line.caseNumber, task.caseNumber) << index;
        EXPECT_EQ(line.matchCount, index == 0 ? 1 : 0) << index;
        EXPECT_EQ(line.matchBasis, task.matchBasis) << index;
    }
    const AuditEvent &sync = missing.last();
    EXPECT_EQ(sync.kind, AuditEventKind::messagesSynchronized);
    EXPECT_EQ(sync.outcome, AuditOutcome::succeeded);
    // The sync counts the 5 tasks that got a line, not the 7 in the list.
    EXPECT_EQ(sync.matchCount, int(std::size(rows)));
    EXPECT_FALSE(sync.taskID.has_value());

    // With no import line due there is no sync line either; otherwise each start would add an
    // empty one.
    EXPECT_TRUE(DeliveryStore::missingImportEvents({audited, pasted}, log).isEmpty());
}

// A start writes them back once, and only against a log read whole; the next start finds them there.
TEST(MissingImportLinesTest, StartUpWritesThemBackOnceAfterReadingTheWholeLog)
{
    for (const bool damaged : {false, true}) {
        StoreFolders folders;
        const DeliveryTask task = makeTask(1);
        writeTestFile(folders.taskFile(), DeliveryTask::encodeList({task}));
        if (damaged)
            writeTestFile(folders.auditFile(), QByteArrayLiteral("{\"kind\": \"caseMatch\n"));

        // Both starts use the same files, and each store is destroyed before the next is made. The
        // second start can only know of the written lines by reading them from the log.
        for (int start = 0; start < 2; ++start) {
            const auto store = folders.makeStore({}, true);
            awaitTask(store->prepareLocalServicesIfNeeded());
        }

        const QByteArray log = readTestFile(folders.auditFile());
        // Writing the lines again on the second start would give a count of 2. With the damaged
        // line the count stays 0, since the hidden part of the log might already hold them.
        EXPECT_EQ(log.count("\"caseMatchEvaluated\""), damaged ? 0 : 1) << damaged << '\n' << log.toStdString();
        EXPECT_EQ(log.count("\"messagesSynchronized\""), damaged ? 0 : 1) << damaged << '\n' << log.toStdString();
    }
}

} // namespace
