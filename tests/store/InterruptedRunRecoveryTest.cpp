/*
 * Rebuilds on disk what a processing run leaves behind when it is killed at one of eight points,
 * then opens a store on those files and checks how the work is finished. leaveTaskAt makes one
 * task per table row together with its staged PDFs, audit lines, calendar event or copies in the
 * case folder; a test saves these tasks as the task list before restart() loads it. The first test
 * then processes deliveries twice, the second archives each task by hand. The rows share one case
 * root, audit log and calendar, so log lines are filtered by task and calendar events are counted
 * in total.
 */
#include "common/AwaitTask.h"
#include "ArchiveStoreFixture.h"
#include "HearingStoreFixture.h"

#include "archive/ArchiveDirectoryAccessService.h"
#include "archive/ArchivePaths.h"
#include "archive/ArchivePlacementRecord.h"
#include "archive/ArchiveSourceResolver.h"
#include "archive/CaseDocumentArchiver.h"
#include "common/MessagesDatabaseFixture.h"
#include "common/TestSupport.h"
#include "hearing/LiveCourtSummonsRecognizer.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Compared whole, both as the task's audit note and as the detail of its failed archive state, so
// a change of wording in the store must be made here too.
const QString interruptedFilingDetail = QStringLiteral(
    "上次归档可能在处理中断。暂存源仍保留；重新归档会先核验并复用同哈希副本，不会覆盖既有文件。");
// leaveTaskAt ends the audit note with this sentence. After a restart no filing is under way, so
// neither the loaded nor the saved notes may still contain it.
const QString automaticFilingClaim = QStringLiteral("正在自动归档到唯一匹配案件目录。");
// The leading space belongs to the text: it is appended to a finished sentence, and its absence
// later shows that the pending events were logged.
const QString pendingAuditSuffix = QStringLiteral(" 本地审计待确认完成。");
const QString pendingAuditState = QStringLiteral("文书已归档，待补写本地审计；此操作只补日志，不会再次复制文件。");

// Where a processing run was when the application was killed, as the files it left show it.
enum class KillCutPoint {
    // The summonses were recognised and saved; the hearing was not written.
    beforeHearingWrite,
    // The hearing event reached the calendar; its record was never saved.
    beforeHearingRecordSaved,
    // The documents were saved; the recognition was not.
    beforeRecognitionSaved,
    // The archive had begun: one document under its own name, one under a conflict name beside the
    // user's own file of that name, the third still a temporary copy.
    duringFiling,
    // After the documents were saved and one of their audit lines written; the archive never began.
    beforeFilingPlanned,
    // The archive was saved; of its audit events only the planned one reached the log.
    afterFilingSavedBeforeItsAudit,
    // A task the download did not hand to the automatic archive (no unique case folder then).
    notFiledAutomatically,
    // Such a task, its documents saved and their recognition not.
    notFiledAutomaticallyBeforeRecognitionSaved,
};

// One cut point with the kind of documents its task has. The name serves only to label failed
// expectations.
struct KillCutRow {
    const char *name;
    KillCutPoint cut;
    // True gives the task two PDFs, a complaint and a summons; false gives it three complaints
    // named a, b and c.
    bool hasSummons;
};

// The first test pairs row i with task i of its list, so it must walk this table in order and
// without gaps.
const KillCutRow killCutRows[] = {
    {"beforeHearingWrite", KillCutPoint::beforeHearingWrite, true},
    {"beforeHearingRecordSaved", KillCutPoint::beforeHearingRecordSaved, true},
    {"beforeRecognitionSaved", KillCutPoint::beforeRecognitionSaved, true},
    {"duringFiling", KillCutPoint::duringFiling, false},
    {"beforeFilingPlanned", KillCutPoint::beforeFilingPlanned, false},
    {"afterFilingSavedBeforeItsAudit", KillCutPoint::afterFilingSavedBeforeItsAudit, false},
    {"notFiledAutomatically", KillCutPoint::notFiledAutomatically, false},
    {"notFiledAutomaticallyBeforeRecognitionSaved", KillCutPoint::notFiledAutomaticallyBeforeRecognitionSaved, true},
};

// False for the last two cut points. Their tasks must stay downloaded with an empty case folder,
// while the other six must end up completed.
bool isFiledAutomatically(KillCutPoint cut)
{
    return cut != KillCutPoint::notFiledAutomatically && cut != KillCutPoint::notFiledAutomaticallyBeforeRecognitionSaved;
}

// Rows without a summons also get true here; leaveTaskAt asks for hasSummons as well, so no
// recognition runs for them.
bool isRecognitionSaved(KillCutPoint cut)
{
    return cut != KillCutPoint::beforeRecognitionSaved && cut != KillCutPoint::notFiledAutomaticallyBeforeRecognitionSaved;
}

class InterruptedRunRecoveryTest : public HearingStoreFixture
{
protected:
    void SetUp() override
    {
        HearingStoreFixture::SetUp();
        // A skip in the base SetUp ends only that function, so it has to be asked for here before
        // the set-up goes on.
        if (IsSkipped())
            return;
        // A sender is added but no message, so the runs below work on the saved tasks and not on
        // new deliveries.
        MessagesDatabaseFixture database(folders.messagesDatabase());
        database.addHandle(1, QStringLiteral("+8612368"));
        ASSERT_TRUE(QDir().mkpath(caseRoot()));
        // The archiver and the resolver get the same staging folder that stage() writes to, so
        // filing works on real files. The lambda keeps a pointer to the fixture and must not
        // outlive it.
        adjustServices = [this](DeliveryStoreServices &services) {
            ArchiveDirectoryAccessCalls calls = ArchiveDirectoryAccessCalls::live();
            // The directory access is the live one except for opening a URL, which reports success
            // and opens nothing on the machine running the tests.
            calls.openURL = [](const QString &) { return true; };
            services.caseDocumentArchiver = std::make_shared<CaseDocumentArchiver>(folders.stagingFolder());
            services.archiveSourceResolver = std::make_shared<ArchiveSourceResolver>(folders.stagingFolder());
            services.archiveDirectoryAccess = std::make_shared<ArchiveDirectoryAccessService>(calls);
        };
    }

    QString caseRoot() const { return folders.root() + QStringLiteral("/案件"); }
    // Needs a task with a case number, which is dereferenced unchecked. The folder name starts
    // with that number, followed by the names of the parties.
    QString caseFolder(const DeliveryTask &task) const
    {
        return caseRoot() + QLatin1Char('/') + *task.caseNumber + QStringLiteral("张三诉李四");
    }
    // The records lie beside the staging folder, not in it: for a staging folder /data/staging
    // this gives /data/ArchivePlacements.
    QString recordFolder() const
    {
        return ArchivePaths::parentOf(ArchivePaths::standardized(folders.stagingFolder()))
               + QStringLiteral("/ArchivePlacements");
    }

    // A staged text-layer PDF with the digest the download recorded.
    DeliveryDocument stage(const DeliveryTask &task, const QString &name, const QStringList &lines) const
    {
        DeliveryDocument document = writeDocument(stagingFolder(task) + QLatin1Char('/') + name, lines);
        // Hashed from the file just written, so the digest matches the bytes on disk. The first
        // test later looks for this digest among the files of the case folder.
        document.sha256 = Sha256::hex(Sha256::ofFile(*document.localPath));
        return document;
    }

    // A temporary copy of `source` that a killed run named in its record before it created it.
    QString leaveRecordedTemporary(const QString &folder, const QString &source) const
    {
        // The record comes before the file, as in a run that is killed in between. It ties the
        // name to the folder's resolved path and file identity, so the folder must exist already;
        // its status is dereferenced without a check.
        const QString name = CaseFolderFileOperations::temporaryName();
        ArchivePlacementRecord::append(
            {.recordPath = recordFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
                           + QStringLiteral(".json"),
             .folderResolvedPath = ArchivePaths::resolved(folder),
             .folderIdentity = PosixFiles::status(folder)->identity},
            {{.name = name}});
        const QString path = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(source, path));
        // The mode is set explicitly, so it does not depend on what the copy took over from the
        // staged source.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    // Appends straight to the audit file without a DeliveryStore, and waits for each line, so the
    // log holds just the events the cut point calls for, in the order of the calls.
    void audit(const DeliveryTask &task, AuditEventKind kind, const std::optional<QString> &documentName = {}) const
    {
        AuditEvent event = DeliveryStore::makeTaskAuditEvent(kind, AuditOutcome::succeeded, task);
        event.documentName = documentName;
        awaitTask(JSONLAuditStore(folders.auditFile()).append(event));
    }

    // The task and its files as the kill at `cut` left them.
    DeliveryTask leaveTaskAt(const KillCutRow &row, int second)
    {
        // Checks in this function are EXPECT, not ASSERT, because a fatal assertion can only be
        // used in a function returning void.
        DeliveryTask task = makeTask(second, DeliveryTaskStatus::downloaded);
        // The task already knows its case folder, and the folder exists, so a later archive has a
        // target without matching the case again.
        task.matchedCasePath = caseFolder(task);
        task.matchBasis = CaseMatchBasis::caseNumber;
        EXPECT_TRUE(QDir().mkpath(*task.matchedCasePath));
        const QString number = *task.caseNumber;
        if (row.hasSummons) {
            task.documents = {stage(task, QStringLiteral("起诉状.pdf"), complaintLines(number)),
                              stage(task, QStringLiteral("传票.pdf"), summonsLines(number))};
        } else {
            // The file name is added as a line of text to make the three PDFs differ. With equal
            // contents they would share one digest, and the later check that each digest occurs
            // once in the case folder would count three.
            for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")})
                task.documents.append(stage(task, name, complaintLines(number) << name));
        }
        task.auditNote = QStringLiteral("已下载 %1 份 PDF，").arg(task.documents.size()) + automaticFilingClaim;

        audit(task, AuditEventKind::downloadPlanned);
        // For beforeFilingPlanned the last document gets no line: of a, b and c only a and b are
        // logged, and the restart has to add the one for c.
        const qsizetype auditedDocuments =
            row.cut == KillCutPoint::beforeFilingPlanned ? task.documents.size() - 1 : task.documents.size();
        for (qsizetype index = 0; index < auditedDocuments; ++index)
            audit(task, AuditEventKind::documentDownloaded, task.documents.at(index).name);

        // The recognizer itself reads the staged PDFs here, so the saved summons is a real result
        // and not one written by hand.
        if (row.hasSummons && isRecognitionSaved(row.cut)) {
            LiveCourtSummonsRecognizer recognizer(30, 120000);
            task.summons = awaitTask(recognizer.recognize(task.documents, task.caseNumber, task.courtName));
            EXPECT_EQ(task.summons->size(), 1);
            // An empty list, not an unset one: the summons is known and no hearing has been
            // recorded for it yet.
            task.hearingCalendarRecords = QList<HearingCalendarRecord>();
            audit(task, AuditEventKind::summonsRecognized, QStringLiteral("传票.pdf"));
        }
        if (row.cut == KillCutPoint::beforeHearingRecordSaved) {
            // The write ran to its end in a store whose list was never saved again.
            const auto writer = makeStore({task}, false);
            // Earlier rows may have left events in the shared calendar, so the check is on the
            // difference.
            const qsizetype eventsBefore = calendarEvents().size();
            // The record of this write goes into the writer's list. The local task, which is
            // returned and saved, stays without it, so the next run finds an event it has no
            // record of and has to report alreadyExists.
            awaitTask(writer->writeHearingCalendar(task.id));
            EXPECT_EQ(calendarEvents().size(), eventsBefore + 1);
        }
        // When recovery is done this folder must hold four files: the user's b.pdf and one copy of
        // each staged PDF. The first test takes the user's file out and expects three.
        if (row.cut == KillCutPoint::duringFiling) {
            audit(task, AuditEventKind::archivePlanned);
            const QString folder = *task.matchedCasePath;
            const DeliveryDocument &a = task.documents.at(0);
            const DeliveryDocument &b = task.documents.at(1);
            EXPECT_TRUE(QFile::copy(*a.localPath, folder + QStringLiteral("/a.pdf")));
            writeTestFile(folder + QStringLiteral("/b.pdf"), QByteArrayLiteral("%PDF-1.4 the user's own b"));
            // Remembered so that the first test can leave this file out when it counts the
            // archived copies.
            userFiles.insert(folder + QStringLiteral("/b.pdf"));
            // Built from the same name, time, calendar and number that the first test uses for its
            // expected name. If the copy is to be recognised as the earlier one, the archive must
            // arrive at this name again.
            EXPECT_TRUE(QFile::copy(*b.localPath, folder + QLatin1Char('/')
                                                      + CaseDocumentArchiver::conflictName(
                                                          b.name, task.receivedAt, DeliveryStore::shanghaiCalendar(), 1)));
            temporaries.append(leaveRecordedTemporary(folder, *task.documents.at(2).localPath));
        }
        if (row.cut == KillCutPoint::afterFilingSavedBeforeItsAudit)
            leaveArchivedWithoutAudit(task);
        // Replaces the note set above, which claims that filing is in progress. These tasks wait
        // for the user to choose a folder, so they carry a review reason instead.
        if (!isFiledAutomatically(row.cut)) {
            task.auditNote = QStringLiteral("已下载 3 份 PDF 至安全暂存区；尚未形成可归档的唯一案件目录，请核对文书后选择本案目录。");
            task.reviewReason = QStringLiteral("文书已安全暂存；请核对文书后选择本案归档目录。");
        }
        return task;
    }

    // The task as the archive saved it: filed, its audit events still pending, only the planned one logged.
    void leaveArchivedWithoutAudit(DeliveryTask &task) const
    {
        const QString folder = *task.matchedCasePath;
        // This event is also the template for the document events below, which take over its case
        // and match fields.
        AuditEvent planned = DeliveryStore::makeTaskAuditEvent(AuditEventKind::archivePlanned, AuditOutcome::succeeded, task);
        planned.matchCount = 1;
        planned.matchBasis = task.matchBasis;
        planned.archiveOperation = CaseArchiveOperation::initialArchive;
        awaitTask(JSONLAuditStore(folders.auditFile()).append(planned));
        // The planned event is kept as pending although it is already in the log. With three
        // documents that makes four pending events and one logged, so whoever completes the log
        // must not simply count lines.
        QList<AuditEvent> pending{planned};
        QList<DeliveryDocument> filed;
        for (const DeliveryDocument &staged : std::as_const(task.documents)) {
            const QString path = folder + QLatin1Char('/') + staged.name;
            EXPECT_TRUE(QFile::copy(*staged.localPath, path));
            // The filed entry keeps the id and digest of the staged one and differs in its path.
            // The first test finds the copy of a document by that id.
            filed.append({.id = staged.id, .name = staged.name, .sha256 = staged.sha256, .localPath = path});
            AuditEvent event = planned;
            // The copy still has the id of the planned event; without a new one the four pending
            // events would share a single identity.
            event.id = QUuid::createUuid();
            event.kind = AuditEventKind::documentArchived;
            event.documentName = staged.name;
            pending.append(event);
        }
        // Must come before documents is overwritten two lines down, or the paths of the staged
        // files would be lost from the task.
        task.archiveSourceDocuments = task.documents;
        task.filedDocuments = filed;
        task.documents = filed;
        task.archiveDirectoryRecords = QList<CaseArchiveDirectoryRecord>{{.id = QUuid::createUuid(),
                                                                          .directoryPath = folder,
                                                                          .documents = filed,
                                                                          .filedAt = QDateTime::currentDateTimeUtc(),
                                                                          .operation = CaseArchiveOperation::initialArchive}};
        // Completed with its audit incomplete is what marks this cut: the files are in place and
        // just the log lines are owed.
        task.status = DeliveryTaskStatus::completed;
        task.archiveAuditComplete = false;
        task.pendingArchiveAuditEvents = pending;
        task.auditNote = QStringLiteral("已归档 3 份 PDF 到唯一匹配案件目录；重复 0 份，冲突保留 0 份。未推断或改变案件审理、执行状态。")
                         + pendingAuditSuffix;
    }

    std::unique_ptr<DeliveryStore> restart()
    {
        // Given no tasks, the store takes them from the task file, so a test has to save its list
        // before it calls this.
        auto store = makeStore({}, true);
        awaitTask(store->prepareLocalServicesIfNeeded());
        // The case root is chosen here only if the start did not already bring back an available
        // one; archiving needs it in either case.
        if (store->caseDirectoryConnectionState().kind != ServiceConnectionState::Kind::available)
            awaitTask(store->chooseCaseRoot(caseRoot(), true));
        EXPECT_EQ(store->caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::available)
            << store->caseDirectoryConnectionState().detail.toStdString();
        return store;
    }

    void runAllDeliveries(DeliveryStore &store)
    {
        // Starting does not wait for the run, so drained() is awaited before any state is read.
        store.startProcessing(DeliveryProcessingScope::allDeliveries);
        awaitTask(store.drained());
        ASSERT_FALSE(store.hasProcessingTask());
        EXPECT_EQ(store.syncState().kind, DeliverySyncState::Kind::succeeded) << store.syncState().detail.toStdString();
    }

    // Full paths of the recorded temporary copies; the next start has to remove them.
    QStringList temporaries;
    // Full paths of files in the case folders that belong to the user and must not be counted as
    // archived copies.
    QSet<QString> userFiles;
};

// All cut points at once, in one data folder: one restart and one run settle them all, as after a real kill.
TEST_F(InterruptedRunRecoveryTest, NextStartAndRunFinishWhatAKillCutShortAndWriteEachHearingOnce)
{
    // Kept unchanged after the save, as the description of what was staged that the final state is
    // compared with.
    QList<DeliveryTask> left;
    int second = 1;
    for (const KillCutRow &row : killCutRows)
        left.append(leaveTaskAt(row, second++));
    // A temporary in a case folder no task of the list names any more.
    const QString otherFolder = caseRoot() + QStringLiteral("/（2023）京0105民初1号王五");
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    temporaries.append(leaveRecordedTemporary(otherFolder, *left.constFirst().documents.constFirst().localPath));
    // A name of that form nobody recorded, the user's own, stays.
    const QString unrecorded = otherFolder + QLatin1Char('/') + CaseFolderFileOperations::temporaryName();
    // This file and the temporary beside it have the same form of name and the same folder. Only
    // the placement record tells them apart, so a clean-up that went by the name would delete this
    // one.
    writeTestFile(unrecorded, QByteArrayLiteral("the user's"));
    awaitTask(JSONDeliveryTaskStore(folders.taskFile()).save(left));
    const qsizetype eventsAtKill = calendarEvents().size();
    ASSERT_EQ(eventsAtKill, 1); // the one written before its record was saved

    // Nothing has been processed yet: the checks up to the first run concern what the start alone
    // puts right.
    auto store = restart();

    for (const QString &temporary : std::as_const(temporaries))
        EXPECT_FALSE(QFileInfo::exists(temporary)) << temporary.toStdString();
    EXPECT_TRUE(QFileInfo::exists(unrecorded));
    // Read from the file, while the loop below asks the store: the corrected note must be saved,
    // not merely shown.
    for (const DeliveryTask &saved : savedTasks())
        EXPECT_FALSE(saved.auditNote.contains(automaticFilingClaim)) << saved.auditNote.toStdString();
    for (qsizetype index = 0; index < left.size(); ++index) {
        const KillCutRow &row = killCutRows[index];
        const DeliveryTask task = *store->task(left.at(index).id);
        EXPECT_FALSE(task.auditNote.contains(automaticFilingClaim)) << row.name;
        if (!isFiledAutomatically(row.cut)) {
            EXPECT_EQ(store->archiveState(task.id).kind, CaseArchiveState::Kind::idle) << row.name;
            continue;
        }
        if (row.cut == KillCutPoint::afterFilingSavedBeforeItsAudit) {
            // Its files are all in place, so the offered repeat concerns the log and not the
            // copying, unlike the rows below.
            EXPECT_EQ(store->archiveState(task.id), CaseArchiveState::failed(pendingAuditState, true));
            continue;
        }
        // Five rows get here. The notice is the same whether the kill came before the hearing,
        // before the recognition or in the middle of copying.
        EXPECT_EQ(task.auditNote, interruptedFilingDetail) << row.name;
        EXPECT_EQ(store->archiveState(task.id), CaseArchiveState::failed(interruptedFilingDetail, true)) << row.name;
    }
    // Every staged document has exactly one line of its download.
    const QList<AuditEvent> afterStart = auditLog();
    for (const DeliveryTask &task : std::as_const(left)) {
        for (const DeliveryDocument &document : task.documents) {
            // The task id is part of the match because several rows have documents with the same
            // names, such as a.pdf.
            EXPECT_EQ(std::count_if(afterStart.cbegin(), afterStart.cend(),
                                    [&](const AuditEvent &event) {
                                        return event.taskID == task.id && event.documentName == document.name
                                               && event.kind == AuditEventKind::documentDownloaded;
                                    }),
                      1)
                << document.name.toStdString();
        }
    }

    runAllDeliveries(*store);
    // Maps each case folder to its files and their digests between the two runs, so that a copy
    // added, renamed or replaced by the second run shows up below.
    const QMap<QString, QMap<QString, QString>> foldersAfterFirstRun = [&] {
        QMap<QString, QMap<QString, QString>> contents;
        for (const DeliveryTask &task : std::as_const(left))
            contents.insert(caseFolder(task), folderContents(caseFolder(task)));
        return contents;
    }();
    runAllDeliveries(*store); // a second run finds nothing left to do

    // Counts the hearings the calendar should hold. Four rows have a summons, so it ends at four:
    // one event from before the kill and three written after the restart.
    int hearings = 0;
    for (qsizetype index = 0; index < left.size(); ++index) {
        const KillCutRow &row = killCutRows[index];
        const DeliveryTask task = *store->task(left.at(index).id);
        const QString folder = caseFolder(task);
        EXPECT_EQ(folderContents(folder), foldersAfterFirstRun.value(folder)) << row.name;
        // Staged documents are read once: a summons found is kept, none found is recorded as none, so the
        // second run reads nothing again.
        if (left.at(index).status == DeliveryTaskStatus::downloaded) {
            // The row that was saved as completed is not checked here, since its task had already
            // left the downloaded state.
            ASSERT_TRUE(task.summons) << row.name;
            EXPECT_EQ(task.summons->size(), row.hasSummons ? 1 : 0) << row.name;
        }
        // Without automatic filing the task must stay where it was, yet its summons is still read
        // and its hearing still written.
        if (!isFiledAutomatically(row.cut)) {
            EXPECT_EQ(task.status, DeliveryTaskStatus::downloaded) << row.name;
            EXPECT_TRUE(folderContents(folder).isEmpty()) << row.name;
            if (row.hasSummons) {
                ++hearings;
                EXPECT_EQ(task.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>()).size(), 1) << row.name;
            }
            continue;
        }
        EXPECT_EQ(task.status, DeliveryTaskStatus::completed) << row.name << ' ' << task.auditNote.toStdString();
        // Each staged document is in the case folder exactly once, and that copy is the one recorded.
        QMap<QString, QString> files = folderContents(folder);
        // The set covers every row, so only files lying in this task's folder are taken out.
        for (const QString &user : std::as_const(userFiles)) {
            if (QFileInfo(user).path() == folder)
                files.remove(QFileInfo(user).fileName());
        }
        ASSERT_EQ(files.size(), left.at(index).documents.size()) << row.name;
        const QList<DeliveryDocument> filed = task.filedDocuments.value_or(QList<DeliveryDocument>());
        ASSERT_EQ(filed.size(), left.at(index).documents.size()) << row.name;
        for (const DeliveryDocument &staged : left.at(index).documents) {
            // Counted by digest and not by name, because b.pdf lies in its folder under a conflict
            // name.
            EXPECT_EQ(std::count(files.cbegin(), files.cend(), *staged.sha256), 1) << staged.name.toStdString();
            const auto copy = std::find_if(filed.cbegin(), filed.cend(),
                                           [&](const DeliveryDocument &document) { return document.id == staged.id; });
            ASSERT_NE(copy, filed.cend());
            // Closes the circle: the path recorded for the copy leads to a file whose digest is
            // that of the staged document.
            EXPECT_EQ(files.value(QFileInfo(*copy->localPath).fileName()), *staged.sha256);
        }
        // The archive's audit is complete: every event it planned is in the log exactly once.
        EXPECT_EQ(task.archiveAuditComplete, true) << row.name;
        EXPECT_FALSE(task.auditNote.contains(pendingAuditSuffix)) << row.name;
        const QList<AuditEvent> log = auditLog();
        // Three kinds count alike, since a copy found from before the kill need not be logged like
        // a fresh one. What matters is one line per document, so two or three for a task.
        const qsizetype archiveLines = std::count_if(log.cbegin(), log.cend(), [&](const AuditEvent &event) {
            return event.taskID == task.id
                   && (event.kind == AuditEventKind::documentArchived
                       || event.kind == AuditEventKind::documentArchiveDeduplicated
                       || event.kind == AuditEventKind::documentArchiveConflictPreserved);
        });
        EXPECT_EQ(archiveLines, left.at(index).documents.size()) << row.name;
        if (row.cut == KillCutPoint::duringFiling) {
            // The filed list keeps the order of the staged one, so index 1 is b.pdf. The expected
            // number 1 means that the copy left by the kill was taken over and no second one was
            // made.
            EXPECT_EQ(filed.at(1).name, CaseDocumentArchiver::conflictName(QStringLiteral("b.pdf"), task.receivedAt,
                                                                           DeliveryStore::shanghaiCalendar(), 1));
        }
        if (!row.hasSummons)
            continue;
        ++hearings;
        const QList<HearingCalendarRecord> records = task.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>());
        ASSERT_EQ(records.size(), 1) << row.name;
        // The event written before the kill has to be found and not repeated; in the other filed
        // rows the run writes the event itself.
        EXPECT_EQ(records.constFirst().status, row.cut == KillCutPoint::beforeHearingRecordSaved
                                                   ? HearingCalendarWriteStatus::alreadyExists
                                                   : HearingCalendarWriteStatus::created)
            << row.name;
    }
    EXPECT_EQ(calendarEvents().size(), hearings);
    for (const DeliveryTask &saved : savedTasks())
        EXPECT_FALSE(saved.auditNote.contains(automaticFilingClaim));
    const std::optional<DeliveryAutomationSummary> summary = store->lastAutomationSummary();
    ASSERT_TRUE(summary);
    // The runs worked from the PDFs already staged and tried no download.
    EXPECT_EQ(summary->attemptedDownloadCount, 0);
}

// The archive the user starts after a kill reads the summons the kill kept from being read, or writes the
// hearing it kept from the calendar, before it files the task: once filed, nothing looks at it again.
TEST_F(InterruptedRunRecoveryTest, ArchiveActionReadsTheSummonsAndWritesItsHearingOnceBeforeFiling)
{
    // Holds only the rows with a summons, so an index into the task list fits this list and not
    // killCutRows.
    QList<KillCutRow> rows;
    QList<DeliveryTask> left;
    int second = 1;
    for (const KillCutRow &row : killCutRows) {
        if (!row.hasSummons)
            continue;
        rows.append(row);
        left.append(leaveTaskAt(row, second++));
    }
    awaitTask(JSONDeliveryTaskStore(folders.taskFile()).save(left));

    auto store = restart();
    // No processing run comes first, so reading the summons and writing the hearing must happen
    // within this call. It also files the task that was not handed to the automatic archive.
    for (const DeliveryTask &task : std::as_const(left))
        awaitTask(store->archiveTask(task.id, false));

    for (qsizetype index = 0; index < left.size(); ++index) {
        const DeliveryTask task = *store->task(left.at(index).id);
        EXPECT_EQ(task.status, DeliveryTaskStatus::completed) << rows.at(index).name << ' ' << task.auditNote.toStdString();
        ASSERT_TRUE(task.summons) << rows.at(index).name;
        EXPECT_EQ(task.summons->size(), 1) << rows.at(index).name;
        EXPECT_EQ(task.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>()).size(), 1) << rows.at(index).name;
    }
    // Four tasks and four events, although one event was there before the restart: the archive
    // action did not write that one again.
    EXPECT_EQ(calendarEvents().size(), left.size());
}

} // namespace
