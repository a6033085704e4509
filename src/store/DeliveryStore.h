#pragma once

#include "documents/StagedPDFMergeState.h"
#include "hearing/ArchivedSummonsScanProgress.h"
#include "hearing/ArchivedSummonsScanSummary.h"
#include "platform/calendar/CalendarAuthorizationStatus.h"
#include "matching/CaseDirectoryIndexer.h"
#include "matching/CaseRootIndexingProgress.h"
#include "intake/CourtMultipartMessageAssembly.h"
#include "model/AppSafetySettings.h"
#include "model/ArchiveBatchSummary.h"
#include "model/AuditEvent.h"
#include "model/CaseArchiveState.h"
#include "model/CaseCandidate.h"
#include "model/CaseDirectoryIndex.h"
#include "model/CourtDownloadState.h"
#include "model/DeliveryAutomationSummary.h"
#include "model/DeliveryBatchProgress.h"
#include "model/DeliveryProcessingScope.h"
#include "model/DeliverySyncState.h"
#include "model/DeliveryTask.h"
#include "model/IgnoredMessageDocumentRescanState.h"
#include "model/LocalDataMaintenanceService.h"
#include "model/MessageBodyLoadState.h"
#include "model/MessagesDatabaseSwitchRecord.h"
#include "model/MessagesReadCursor.h"
#include "model/ParsedCourtMessage.h"
#include "model/PastedMessageImportResult.h"
#include "model/RawMessageRecord.h"
#include "model/ServiceConnectionState.h"
#include "store/CaseRootBookmarkStore.h"
#include "store/DeliveryStoreServices.h"
#include "store/DeliverySyncBatch.h"
#include "store/TaskSaveRound.h"
#include "store/TaskReconciliation.h"
#include "platform/core/FileLane.h"
#include "platform/core/SerialExecutor.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class MessagesDataSourceError;
class QWidget;

// The one object that owns the application's state: the task list, every per-task operation state,
// the busy flags and the connection states. It lives on the main thread; every operation runs there
// and every change is announced by `changed()`, after which views read the state again. Operations
// that wait never hold a task across the wait: they find it again by id and change the list as it
// stands then, through one commit path.
//
// Each feature's operations live in that feature's folder as DeliveryStore<Feature>.cpp.
struct CalendarConnectionReading;
struct CaseArchiveCreatedFile;
namespace DeliveryStoreArchiveSupport {
struct ArchiveFailure;
}

class DeliveryStore final : public QObject
{
    Q_OBJECT

public:
    using TaskChange = std::function<void(DeliveryTask &)>;
    using TaskListChange = std::function<void(QList<DeliveryTask> &)>;

    // Construction and live wiring (store/DeliveryStoreFactory.cpp). Touches no file.
    DeliveryStore(QList<DeliveryTask> initialTasks, AppSafetySettings settings, DeliveryStoreServices services,
                  bool loadPersistedTasks, QObject *parent = nullptr);
    ~DeliveryStore() override;
    static std::unique_ptr<DeliveryStore> live();
    static std::shared_ptr<CourtMessageDataSource> defaultMessagesDataSource();
    static std::shared_ptr<CourtDocumentDownloadServicing> defaultDocumentDownloader();
    static std::shared_ptr<CourtMessagePDFRendering> defaultMessagePDFRenderer();
    static std::shared_ptr<CaseDocumentArchiving> defaultCaseDocumentArchiver();
    static std::shared_ptr<ArchiveSourceResolving> defaultArchiveSourceResolver();
    static LocalDataMaintenanceService defaultLocalDataMaintenance();
    static CaseDirectoryIndexer defaultCaseDirectoryIndexer();
    // The zone of the store's Gregorian calendar for merge, archive and re-archive stamps.
    static QTimeZone shanghaiCalendar();

    // Published state (store/DeliveryStore.cpp).
    const QList<DeliveryTask> &tasks() const { return m_tasks; }
    std::optional<DeliveryTask> task(const QUuid &taskID) const;
    std::optional<QUuid> selectedTaskID() const { return m_selectedTaskID; }
    void setSelectedTaskID(std::optional<QUuid> taskID);
    const AppSafetySettings &settings() const { return m_settings; }
    // The Messages connection as the 12368 row tells it (intake/DeliveryStoreMessagesConnection.cpp): a refused
    // choice's reason while that lasts, then that the file has not answered while a read a stop let go has not
    // returned, else the state as last checked.
    ServiceConnectionState messagesConnectionState() const;
    ServiceConnectionState caseDirectoryConnectionState() const { return m_caseDirectoryConnectionState; }
    ServiceConnectionState auditConnectionState() const { return m_auditConnectionState; }
    ServiceConnectionState calendarConnectionState() const { return m_calendarConnectionState; }
    bool isRefreshingPendingArchives() const { return m_isRefreshingPendingArchives; }
    std::optional<QString> pendingArchiveRefreshMessage() const { return m_pendingArchiveRefreshMessage; }
    int indexedCaseCount() const { return m_indexedCaseCount; }
    QString auditFilePath() const { return m_auditFilePath; }
    DeliverySyncState syncState() const { return m_syncState; }
    const QHash<QUuid, CourtDownloadState> &downloadStates() const { return m_downloadStates; }
    const QHash<QUuid, StagedPDFMergeState> &stagedPDFMergeStates() const { return m_stagedPDFMergeStates; }
    const QHash<QUuid, CaseArchiveState> &archiveStates() const { return m_archiveStates; }
    const QHash<QUuid, CaseArchiveState> &rearchiveStates() const { return m_rearchiveStates; }
    bool isProcessingDeliveries() const { return m_isProcessingDeliveries; }
    std::optional<DeliveryAutomationSummary> lastAutomationSummary() const { return m_lastAutomationSummary; }
    std::optional<DeliveryBatchProgress> batchProgress() const { return m_batchProgress; }
    std::optional<QUuid> activeDownloadTaskID() const { return m_activeDownloadTaskID; }
    std::optional<QUuid> activeArchiveTaskID() const { return m_activeArchiveTaskID; }
    bool isManagingLocalData() const { return m_isManagingLocalData; }
    std::optional<QString> localDataMaintenanceMessage() const { return m_localDataMaintenanceMessage; }
    bool isScanningArchivedSummons() const { return m_isScanningArchivedSummons; }
    std::optional<QString> archivedSummonsScanMessage() const { return m_archivedSummonsScanMessage; }
    IgnoredMessageDocumentRescanState ignoredMessageDocumentRescanState() const
    {
        return m_ignoredMessageDocumentRescanState;
    }
    bool isRescanningIgnoredMessageDocuments() const { return m_isRescanningIgnoredMessageDocuments; }
    const QHash<QUuid, MessageBodyLoadState> &messageBodyStates() const { return m_messageBodyStates; }
    bool loadPersistedTasks() const { return m_loadPersistedTasks; }
    const QList<CaseCandidate> &caseCandidates() const { return m_caseCandidates; }
    std::optional<QString> caseRootURL() const { return m_caseRootURL; }
    std::optional<MessagesReadCursor> messagesCursor() const { return m_messagesCursor; }
    std::optional<DeliveryProcessingScope> activeProcessingScope() const { return m_activeProcessingScope; }
    bool hasProcessingTask() const { return m_processingStop.has_value(); }
    bool didPrepareLocalServices() const { return m_didPrepareLocalServices; }
    // Until the start-up has read the data folder and handed the saved case root to its re-index.
    bool isPreparingLocalServices() const { return m_isPreparingLocalServices; }
    // While a switch of the Messages database writes its files.
    bool isSwitchingMessagesDatabase() const { return m_isSwitchingMessagesDatabase; }

    // Derived lists, guards and path tests (store/DeliveryStoreGuards.cpp).
    QList<DeliveryTask> activeTasks() const;
    QList<DeliveryTask> pendingReviewTasks() const;
    QList<DeliveryTask> pendingArchiveTasks() const;
    QList<DeliveryTask> completedTasks() const;
    QList<DeliveryTask> preliminarilyIgnoredTasks() const;
    QList<DeliveryTask> finallyIgnoredTasks() const;
    QList<DeliveryTask> archivableTasks() const;
    // Membership of the lists above, for counting them without copying the tasks.
    static bool isActiveTask(const DeliveryTask &task);
    static bool isPendingReviewTask(const DeliveryTask &task);
    static bool isPendingArchiveTask(const DeliveryTask &task);
    static bool isCompletedTask(const DeliveryTask &task);
    CourtDownloadState downloadState(const QUuid &taskID) const;
    StagedPDFMergeState mergeState(const QUuid &taskID) const;
    CaseArchiveState archiveState(const QUuid &taskID) const;
    CaseArchiveState rearchiveState(const QUuid &taskID) const;
    bool canDownload(const DeliveryTask &task) const;
    bool canArchive(const DeliveryTask &task) const;
    bool canManageLocalData() const;
    bool canArchiveAutomatically(const DeliveryTask &task) const;
    std::optional<CaseCandidate> resolvedCaseCandidate(const DeliveryTask &task) const;
    bool hasAuthorizedUniqueArchiveDirectory(const DeliveryTask &task) const;
    bool isTaskCompleted(const QUuid &taskID) const;
    // Asks the running processing run to stop at its next check.
    void cancelProcessing();
    enum class ActiveTaskFlag { download, archive };
    // Releases the flag only while it still names this task.
    void clearActiveTaskID(ActiveTaskFlag flag, const QUuid &taskID);
    // Strictly below the root once both are standardised and their symbolic links resolved.
    static bool isURL(const QString &path, const QString &root);

    // Persistence and audit (store/DeliveryStorePersistence.cpp). Neither throws; failures are published.
    QCoro::Task<> persistTasks();
    QCoro::Task<bool> appendAudit(AuditEvent event);
    // The events of one step, appended together: a quit or a kill keeps all of them or none.
    QCoro::Task<bool> appendAuditEvents(QList<AuditEvent> events);
    QCoro::Task<bool> appendAuditEventIfAbsent(AuditEvent event);
    static AuditEvent makeAuditEvent(AuditEventKind kind, AuditOutcome outcome);
    static AuditEvent makeTaskAuditEvent(AuditEventKind kind, AuditOutcome outcome, const DeliveryTask &task);
    // The same with the task's match: one folder or none, and how it was found.
    static AuditEvent makeTaskMatchAuditEvent(AuditEventKind kind, AuditOutcome outcome, const DeliveryTask &task);

    // Local-data actions (store/DeliveryStoreLocalData.cpp).
    QCoro::Task<> cleanUpArchivedStagingCopies();
    QCoro::Task<> clearLocalRecords();

    // Start-up preparation and restoring interrupted work (store/DeliveryStoreStartup.cpp,
    // store/DeliveryStoreRestore.cpp).
    QCoro::Task<> prepareLocalServicesIfNeeded();
    struct TaskMigration {
        QList<DeliveryTask> tasks {};
        QList<DeliveryTask> repairedTasks {};
        QList<DeliveryTask> ignoredTasks {};
    };
    static TaskMigration migrateLoadedTasks(const QList<DeliveryTask> &tasks);
    // Returns whether it rewrote a task's note, which the task file then needs to say too.
    bool restoreInterruptedWork(const QList<AuditEvent> &auditEvents);
    // A downloaded task that the download handed to the automatic archive, which never ended: its note
    // still says the archive runs, or the restore replaced that with the cut-short text.
    static bool isAwaitingAutomaticArchive(const DeliveryTask &task);
    // The staged-document lines the audit log lacks for downloaded tasks, as the download would have
    // written them: a kill between the task's save and its audit appends loses them.
    static QList<AuditEvent> missingStagedDocumentEvents(const QList<DeliveryTask> &tasks,
                                                         const QList<AuditEvent> &auditEvents);
    // The line a sync writes for a task it imported, as the task now stands.
    static AuditEvent importAuditEvent(const DeliveryTask &task);
    // The import lines of the tasks from the Messages database the log names nowhere, in the list's order,
    // and the line of the sync that imported them: a quit or a kill between a sync's save of its tasks and
    // its audit append loses them, and no later sync imports those tasks again. Nothing when none is missing.
    static QList<AuditEvent> missingImportEvents(const QList<DeliveryTask> &tasks,
                                                 const QList<AuditEvent> &auditEvents);
    // Whether the task file could not be read at start-up: nothing replaces it until it is set aside.
    bool isTaskFileProtected() const { return m_taskFileLoadFailure.has_value(); }

    // Calendar connection (hearing/DeliveryStoreCalendarConnection.cpp).
    void refreshCalendarConnectionState();

    // Summons and hearing calendar (hearing/DeliveryStoreHearing*.cpp); none of these throws.
    // The platform's status at this moment; without a permission service, not determined.
    CalendarAuthorizationStatus calendarAuthorizationStatus() const;
    // Prompts only while access was never decided; otherwise publishes the status as read.
    QCoro::Task<> requestCalendarAccess();
    // Stores the summonses found among the task's documents and writes the ready hearings; returns them.
    QCoro::Task<QList<CourtSummonsInformation>> recognizeSummons(QUuid taskID);
    bool canWriteHearingCalendar(const DeliveryTask &task) const;
    // A ready summons without any calendar record: its hearing step never ended (a downloaded or
    // archived task, not locked for review).
    static bool hasUnwrittenReadySummons(const DeliveryTask &task);
    // A downloaded task whose documents were saved and never read for a summons: a recognition that ran
    // stores its summonses, or an empty list when there were none.
    static bool hasSummonsRecognitionCutShort(const DeliveryTask &task);
    // Before a downloaded task is filed or resumed: reads the summons a kill kept from being read, else
    // writes the ready hearings a kill kept from the calendar.
    QCoro::Task<> finishSummonsSteps(QUuid taskID);
    QCoro::Task<> retryHearingCalendar(QUuid taskID);
    // Writes each ready summons that has no successful record yet; one record and one audit event each.
    QCoro::Task<> writeHearingCalendar(QUuid taskID);
    struct HearingCalendarFailure {
        HearingCalendarRecord record {};
        AuditOutcome outcome = AuditOutcome::failed;
    };
    static HearingCalendarFailure hearingCalendarFailureRecord(const CourtSummonsInformation &summons,
                                                               const std::exception &error);
    // Scans the archived cases' documents for summonses; stops between cases once the token asks.
    QCoro::Task<> scanArchivedSummonses(std::stop_token stopToken = {});
    std::optional<QString> archivedSummonsScanBlockReason() const;
    // The refusal shown when calendar access is missing; `blockReason` is used for full access.
    static QString archivedSummonsScanAuthorizationText(CalendarAuthorizationStatus status,
                                                        const std::optional<QString> &blockReason);
    // While a case root the user chose is indexed: how many of its documents are read.
    std::optional<CaseRootIndexingProgress> caseRootIndexingProgress() const { return m_caseRootIndexingProgress; }
    std::optional<ArchivedSummonsScanProgress> archivedSummonsScanProgress() const
    {
        return m_archivedSummonsScanProgress;
    }
    std::optional<ArchivedSummonsScanSummary> lastArchivedSummonsScanSummary() const
    {
        return m_lastArchivedSummonsScanSummary;
    }

    // Messages connection check (intake/DeliveryStoreMessagesConnection.cpp).
    QCoro::Task<> checkMessagesConnection();

    // The Messages database in use, and choosing another one (intake/DeliveryStoreMessagesDatabase.cpp).
    QString messagesDatabasePath() const;
    // Checks the file, remembers it, then checks the connection again; failures are published as the
    // Messages connection state and the previous database stays in use.
    QCoro::Task<> chooseMessagesDatabase(QString path);

    // Calendar account control (hearing/DeliveryStoreCalendarAccount.cpp); none of these throws.
    // Clears a remembered refusal and shows the account dialog again, over `parent` when given.
    QCoro::Task<> reconnectCalendarAccount(QWidget *parent = nullptr);
    // Contacts the server with the remembered account, so a changed password or a removed calendar shows.
    QCoro::Task<> recheckCalendarAccount();
    // Forgets the account and removes its password from the keyring.
    QCoro::Task<> signOutCalendarAccount();
    // The remembered account's server, for opening its web calendar; none without an account.
    std::optional<QUrl> calendarAccountServerURL() const;

    // Sync batches and case-match decisions (intake/DeliveryStoreSyncDecisions.cpp). Pure.
    static DeliverySyncBatch makeSyncBatch(const QList<RawMessageRecord> &records,
                                           const QList<CaseCandidate> &candidates, bool caseRootReady,
                                           const QSet<qint64> &knownMessageIDs, bool autoIgnoreWithoutLink);
    static void applyCaseMatchDecision(DeliveryTask &task, const QList<CaseCandidate> &candidates,
                                       bool caseRootReady, bool autoIgnoreWithoutLink);
    static DeliveryTask reevaluateCaseMatch(DeliveryTask task, const QList<CaseCandidate> &candidates,
                                            bool caseRootReady);
    struct ReindexOutcome {
        QList<DeliveryTask> tasks {};
        int changedCount = 0;
    };
    static ReindexOutcome reevaluateAfterReindex(const QList<DeliveryTask> &tasks,
                                                 const QList<CaseCandidate> &candidates);
    // Why the candidates give the task no folder, in the decision table's words; none when they give one.
    static std::optional<QString> caseMatchReviewReason(const DeliveryTask &task,
                                                        const QList<CaseCandidate> &candidates);
    // A downloaded task's match as the candidates decide it now (matching/DeliveryStoreCaseRoot.cpp): the
    // user's chosen folder while it is indexed, else a unique match, else none. Only the match and the
    // archive-failure retry flag change; gives whether the match changed.
    static bool rematchDownloadedTask(DeliveryTask &task, const QList<CaseCandidate> &candidates);
    static QString matchBasisLabel(std::optional<CaseMatchBasis> basis);

    // Re-reading known messages (intake/DeliveryStoreReconcile.cpp). Pure.
    static TaskReconciliation reconcileExistingTasks(const QList<DeliveryTask> &tasks,
                                                     const QList<RawMessageRecord> &records,
                                                     const QList<CaseCandidate> &candidates, bool caseRootReady);
    // The same with the messages already parsed, by row ID.
    static TaskReconciliation reconcileExistingTasks(const QList<DeliveryTask> &tasks,
                                                     const QHash<qint64, ParsedCourtMessage> &parsed,
                                                     const QList<CaseCandidate> &candidates, bool caseRootReady);
    struct Backfill {
        DeliveryTask task {};
        bool leftReview = false;
    };
    static Backfill backfillTask(const DeliveryTask &task, const QHash<qint64, ParsedCourtMessage> &parsed,
                                 const QList<CaseCandidate> &candidates, bool caseRootReady);

    // Message synchronisation (intake/DeliveryStoreSync.cpp).
    QCoro::Task<> synchronizeMessages(DeliveryProcessingScope scope);
    // The same within a processing run: a stop request while the Messages database is read lets the read go
    // at once (it may hang on a file that does not answer) and keeps nothing of it. Ends false when it did.
    QCoro::Task<bool> synchronizeMessages(DeliveryProcessingScope scope, std::stop_token stopToken);
    static std::optional<MessagesReadCursor> fallbackMessagesCursor(const QList<DeliveryTask> &tasks);

    // Processing run (intake/DeliveryStoreProcessing.cpp).
    void startProcessing(DeliveryProcessingScope scope);
    QCoro::Task<> runProcessing(DeliveryProcessingScope scope, std::stop_token stopToken);

    // Full message bodies (intake/DeliveryStoreMessageBody.cpp).
    MessageBodyLoadState messageBodyState(const QUuid &taskID) const;
    QList<qint64> displayedMessageRowIDs(const QUuid &taskID) const;
    QCoro::Task<> loadMessageBody(QUuid taskID, bool forceReload);
    // Throws ReviewTaskActionError, or DeliveryTaskSaveError with the store's own failure.
    QCoro::Task<QUuid> joinMultipartSegments(CourtMultipartMessageAssembly assembly, QUuid openedTaskID);

    // Case root and re-indexing (matching/DeliveryStoreCaseRoot.cpp).
    QCoro::Task<> chooseCaseRoot(QString folderPath, bool savingBookmark);
    QCoro::Task<> rematchWithCurrentIndex();
    static QString indexSummaryMessage(const CaseDirectoryIndex &index);

    // Manual review, final ignore, resume and re-matching (matching/DeliveryStoreReview.cpp). The
    // asynchronous actions throw ReviewTaskActionError.
    void moveToManualReview(const QUuid &taskID, const QString &reason);
    QCoro::Task<DeliveryTask> finalIgnore(QUuid taskID);
    QCoro::Task<DeliveryTask> resumeFromManualReview(QUuid taskID);
    QCoro::Task<DeliveryTask> rematchReviewTask(QUuid taskID);
    QList<CaseCandidate> caseCandidates(const DeliveryTask &task) const;

    // Review actions: pasted messages, parties, folders
    // (matching/DeliveryStorePastedMessages.cpp, DeliveryStorePartySupplement.cpp,
    // DeliveryStoreArchiveFolderSelection.cpp). Each saves before it publishes; pasted text throws
    // PastedMessageImportError, parties and case folders ReviewTaskActionError, the per-task archive
    // folder ArchiveTaskDirectorySelectionError.
    QCoro::Task<PastedMessageImportResult> importPastedMessage(QString text, QDateTime receivedAt);
    QCoro::Task<PastedMessageImportResult> supplementReviewTaskMessage(QUuid taskID, QString text);
    QCoro::Task<DeliveryTask> supplementPartyNames(QString text, QUuid taskID);
    QCoro::Task<DeliveryTask> selectCaseCandidate(CaseCandidate candidate, QUuid taskID);
    // `candidate` confirmed with the binding when it is the chosen folder, else unchanged.
    static CaseCandidate confirmedCandidate(const CaseCandidate &candidate, const CaseCandidate &chosen,
                                            const CaseDirectoryBinding &binding);
    static CaseCandidate applyingConfirmation(const CaseCandidate &candidate, const CaseDirectoryBinding &binding);
    // `folderPath` is the folder the user picked in the folder panel the view supplies.
    QCoro::Task<DeliveryTask> selectArchiveTaskDirectory(QString folderPath, QUuid taskID);

    // Download workflow (documents/DeliveryStoreDownload.cpp): returns once the task's download, its
    // summons step and any automatic archive are over; records refusals and failures, never throws.
    QCoro::Task<> download(QUuid taskID);

    // Download, message PDF and merge
    // (documents/DeliveryStoreDownload.cpp, DeliveryStoreMessagePDF.cpp, DeliveryStoreMerge.cpp). None
    // throws; outcomes are the download and merge states, the task and the audit log.
    // A stop request ends the download at the downloader's next check, or skips the automatic archive.
    QCoro::Task<> download(QUuid taskID, std::stop_token stopToken);
    // The task's verified staging folder, when it and every staged document check out.
    static std::optional<QString> stagingFolderURL(const DeliveryTask &task);
    bool isMessagePDFEligible(const DeliveryTask &task) const;
    bool canMakeMessagePDF(const DeliveryTask &task) const;
    // Turns a set-aside Messages notice into a body-only notice, saves it, then downloads (renders) it.
    QCoro::Task<> makeMessagePDFAndArchive(QUuid taskID);
    bool canMergeStagedPDFs(const DeliveryTask &task) const;
    QCoro::Task<> mergeStagedPDFs(QUuid taskID);

    // Archive workflow (archive/DeliveryStoreArchive*.cpp): archiving a downloaded task, failure records,
    // the audit back-fill, bulk archive, the pending-archive refresh, archive folders, the corrective
    // re-archive and the summons relink. None of the asynchronous operations throws except
    // reauthorizeArchiveDirectory; outcomes are published as archive and re-archive states.
    QCoro::Task<> archiveTask(QUuid taskID, bool automatic);
    // Stops access to the folder when it was started and releases the archive marker of this task.
    void finishArchiveOperation(const QUuid &taskID, const QString &accessedPath, bool didStartAccessing);
    QCoro::Task<> recordArchiveFailure(QUuid taskID, QString message, CaseArchiveFailureCategory category,
                                       QString note);
    static CaseArchiveFailureCategory archiveFailureCategory(const std::exception &error);
    // Writes the task's pending archive events the log lacks; true once its audit is complete and saved.
    QCoro::Task<bool> backfillPendingArchiveAudit(QUuid taskID);
    // An archived task whose audit events are still only in the task.
    static bool hasPendingArchiveAudit(const DeliveryTask &task);
    bool canRetryArchiveAudit(const DeliveryTask &task) const;
    QCoro::Task<> retryArchiveAudit(QUuid taskID);
    QCoro::Task<ArchiveBatchSummary> archiveAllArchivableTasks();
    bool canRefreshPendingArchives() const;
    // Re-indexes the case root, then archives what became archivable; stops between tasks on request.
    QCoro::Task<> refreshPendingArchives(std::stop_token stopToken = {});
    // Shows a completed task's archive folder; gives the folder shown. Throws ArchiveDirectoryAccessError.
    QString openArchiveDirectory(const QUuid &taskID);
    // Stores a fresh bookmark of the re-picked recorded folder, then shows it. Throws
    // ArchiveDirectoryAccessError.
    QCoro::Task<QString> reauthorizeArchiveDirectory(QString folderPath, QUuid taskID);
    bool canRearchive(const DeliveryTask &task) const;
    QCoro::Task<> rearchiveTask(QUuid taskID, QString folderPath);
    static bool isSameDirectory(const QString &first, const QString &second);
    // Points the task's summonses and their calendar records at the filed copies.
    static void relinkSummonsAfterArchive(DeliveryTask &task, const QList<DeliveryDocument> &firstSources,
                                          const QList<DeliveryDocument> &secondSources,
                                          const QList<DeliveryDocument> &filedDocuments);
    // Local data is being cleaned or reset, or archived summonses are scanned. Workflows that write
    // tasks refuse meanwhile: a save of their list would undo the clean-up, or land on a task now gone.
    bool isRewritingLocalTasks() const;

    // Takes over an operation nobody awaits (a view that starts it may go first); it runs to its end.
    template<typename T>
    void own(QCoro::Task<T> operation)
    {
        m_taskScope.start(std::move(operation));
    }
    // Ends once none of the store's operations waits any more (at once when none does): a test waits for
    // the work it started by this before its store goes.
    QCoro::Task<> drained() const { return m_taskScope.drained(); }

Q_SIGNALS:
    // Any published value changed; views read the state again.
    void changed();

private:
    friend class DeliveryStoreTestAccess;

    // Every co_await in the store's operations goes through this, and work the store starts without
    // awaiting it goes to m_taskScope.start: an operation resumes only while the store lives, so a store
    // destroyed while a save, an append, a download or an archive is under way is never written to
    // afterwards; the operation ends there instead (see TaskScope.h).
    template<typename Awaitable>
    auto whileAlive(Awaitable &&awaitable)
    {
        return m_taskScope.bound(std::forward<Awaitable>(awaitable));
    }

    // At start-up, before any operation can touch the data folder (store/DeliveryStoreLocalData.cpp):
    // finishes a clearing of local records that a kill cut short after it set the data folder aside, and
    // removes the temporaries that killed downloads and merges left in staging and killed saves of the
    // local stores left in the data folder.
    void removeLocalDataLeftoversOfKilledRuns();
    void reachLocalDataClearCheckpoint() const;

    // The one commit path (store/DeliveryStorePersistence.cpp). Each finds the task by id in the list
    // as it stands now, applies only the operation's own change and saves the current list.
    QCoro::Task<bool> updateTask(QUuid taskID, TaskChange change);
    QCoro::Task<> updateTasks(TaskListChange change);
    // For the actions that publish only what was saved: the change is applied to the current list and
    // saved; after the save it is applied again to the list as it stands then and published, so work
    // done meanwhile is kept. Returns the save's error message, with nothing published.
    QCoro::Task<std::optional<QString>> commitTasksAfterSave(TaskListChange change);
    // Every write of the whole list goes through here: one write runs at a time, and the saves asked for
    // while it runs join the next one, which writes the list as it stands then. `unpublished` (may be
    // empty) is applied to that list and published once the write holding it is durable. Ends when a
    // write holding this save is durable, with nothing, or failed, with the failure text.
    QCoro::Task<std::optional<QString>> saveTaskList(TaskListChange unpublished);
    QCoro::Task<> writeTaskSaveRounds();
    // The list change that applies one task's change to the task with that id, wherever it now stands.
    static TaskListChange changingTask(QUuid taskID, TaskChange change);
    // Publishes how an audit append ended; true when it was written.
    bool publishAuditOutcome(const std::optional<QString> &failure, const QString &failurePrefix);
    void applyToCurrentTasks(const TaskListChange &change);
    qsizetype indexOfTask(const QUuid &taskID) const;
    static void sortNewestFirst(QList<DeliveryTask> &tasks);
    void publish();
    // Refuses while the unreadable task file is kept: returns the failure text to show.
    std::optional<QString> taskFileProtectionFailure() const;
    // Saves the read cursor when the store persists; returns the failure text.
    QCoro::Task<std::optional<QString>> saveMessagesCursor(MessagesReadCursor cursor);
    // Whether the read of the Messages file at `path` that has not returned is one a stop let go.
    bool isLetGoMessagesRead(const QString &path) const;
    // Why a read of the Messages file at `path` that does not wait starts not, while its lane is taken.
    MessagesDataSourceError messagesReadRefusal(const QString &path) const;
    // Why no switch of Messages files may start or write now, if none may.
    std::optional<QString> messagesSwitchRefusal() const;
    // Why a choice of the Messages file at `path` cannot start now, if it cannot: that, or a read of the file
    // under way.
    std::optional<QString> messagesChoiceRefusal(const QString &path) const;
    // Shows `refusal` in the 12368 row for as long as messagesChoiceRefusal(path) still gives it.
    void refuseMessagesChoice(const QString &path, const QString &refusal);
    // Publishes once the read of the Messages file at `path` under way now has returned, so that what that read
    // made the row or a detail say is read again; nothing when none is under way.
    QCoro::Task<> publishOnceMessagesFileIsFree(QString path);
    // The task whose text must be read from the Messages file, or nothing once its text's state is published
    // without a read: the task is gone, it holds its text, or it never had a message row.
    std::optional<DeliveryTask> messageBodyTaskToRead(const QUuid &taskID);
    // Waits, holding no thread, until the lane of the Messages file in use is free for the task's text, and
    // takes it; nothing once the task is gone.
    QCoro::Task<FileLane::Held> waitForMessageBodyLane(QUuid taskID);
    // At start-up, a switch of Messages files found saved with its cursor: a kill cut it short after its
    // commit point. Moves the tasks to the recorded row IDs and the store to that file and cursor, then
    // writes the task file, the setting and the cursor alone, which ends the record
    // (intake/DeliveryStoreMessagesDatabase.cpp).
    QCoro::Task<> finishMessagesDatabaseSwitch(MessagesDatabaseSwitchRecord record, MessagesReadCursor cursor);
    // Publishes what a calendar reading says of the connection and of calendar writes.
    void applyCalendarConnectionReading(const CalendarConnectionReading &reading);
    // Shows the calendar connection as checking, starts the account request and publishes what `reading`
    // makes of its answer; a request that throws reads as failed (hearing/DeliveryStoreCalendarAccount.cpp).
    template<typename Answer>
    QCoro::Task<> checkCalendarAccount(std::function<QCoro::Task<Answer>()> request,
                                       CalendarConnectionReading (*reading)(Answer));
    // True while work runs that a task action must not overlap: an archive, a download, a processing run,
    // a sync or a check of the case folders.
    bool isBusyWithTasks() const;
    // Saves `change` to the task `found` was read from, then selects that task and publishes. Gives the task
    // as the store now holds it (as `change` made `found`, when it has gone meanwhile), or nothing when the
    // save failed (matching/DeliveryStoreReview.cpp).
    // `afterSave` runs once the save succeeded, before the task is published.
    QCoro::Task<std::optional<DeliveryTask>> saveReviewedTask(DeliveryTask found, TaskChange change,
                                                              std::function<void()> afterSave = {});
    // Throws ReviewTaskActionError unless a review action may change the task now: the store is not busy,
    // and the task waits for review or is ready to download, not locked for manual review.
    void requireReviewableTask(QUuid taskID) const;
    static AuditEvent caseMatchAuditEvent(const DeliveryTask &task, AuditOutcome outcome);
    // Succeeded when the task is ready to download, else stopped.
    static AuditEvent caseMatchAuditEvent(const DeliveryTask &task);
    // Matches a supplemented task again and notes the outcome: `matchedNote` once it is ready to download,
    // else `openPrefix` with what is still open.
    static void rematchSupplementedTask(DeliveryTask &task, const QList<CaseCandidate> &candidates,
                                        bool caseRootReady, const QString &matchedNote, const QString &openPrefix);
    // A folder the user chose for the task: one match, on `basis`.
    static AuditEvent chosenFolderAuditEvent(const DeliveryTask &task, CaseMatchBasis basis);
    // Keeps what an archive run placed in `folder`: authorises the folder for later runs and saves the
    // completion `completing` builds with its bookmark. When that fails, or `failure` was found before, the
    // run's new files leave the folder again. Gives the run's failure, if any (archive/DeliveryStoreArchive.cpp).
    QCoro::Task<std::optional<DeliveryStoreArchiveSupport::ArchiveFailure>> keepArchiveRun(
        QString folder, QList<CaseArchiveCreatedFile> createdFiles,
        std::optional<DeliveryStoreArchiveSupport::ArchiveFailure> failure,
        std::function<TaskListChange(std::optional<QByteArray>)> completing);
    // Finishes, within a processing run, what a run that was cut short left of a downloaded task's steps:
    // the summons and hearing step, then the automatic archive (intake/DeliveryStoreProcessing.cpp).
    QCoro::Task<> resumeInterruptedSteps(QUuid taskID, std::stop_token stopToken);
    // The audit back-fill of the user's retry, once its guard has passed (archive/DeliveryStoreArchiveAudit.cpp).
    QCoro::Task<> backfillArchiveAuditOf(DeliveryTask found);
    // The processing task: the run, then the handle is released.
    QCoro::Task<> runProcessingTask(DeliveryProcessingScope scope, std::stop_token stopToken);

    // Published state.
    QList<DeliveryTask> m_tasks;
    std::optional<QUuid> m_selectedTaskID;
    AppSafetySettings m_settings;
    ServiceConnectionState m_messagesConnectionState;
    ServiceConnectionState m_caseDirectoryConnectionState;
    std::optional<CaseRootIndexingProgress> m_caseRootIndexingProgress;
    ServiceConnectionState m_auditConnectionState;
    ServiceConnectionState m_calendarConnectionState;
    bool m_isRefreshingPendingArchives = false;
    std::optional<QString> m_pendingArchiveRefreshMessage;
    int m_indexedCaseCount = 0;
    QString m_auditFilePath;
    DeliverySyncState m_syncState;
    QHash<QUuid, CourtDownloadState> m_downloadStates;
    QHash<QUuid, StagedPDFMergeState> m_stagedPDFMergeStates;
    QHash<QUuid, CaseArchiveState> m_archiveStates;
    QHash<QUuid, CaseArchiveState> m_rearchiveStates;
    bool m_isProcessingDeliveries = false;
    std::optional<DeliveryAutomationSummary> m_lastAutomationSummary;
    std::optional<DeliveryBatchProgress> m_batchProgress;
    std::optional<QUuid> m_activeDownloadTaskID;
    std::optional<QUuid> m_activeArchiveTaskID;
    bool m_isManagingLocalData = false;
    std::optional<QString> m_localDataMaintenanceMessage;
    bool m_isScanningArchivedSummons = false;
    std::optional<QString> m_archivedSummonsScanMessage;
    // Summons and hearing calendar
    std::optional<ArchivedSummonsScanProgress> m_archivedSummonsScanProgress;
    std::optional<ArchivedSummonsScanSummary> m_lastArchivedSummonsScanSummary;
    IgnoredMessageDocumentRescanState m_ignoredMessageDocumentRescanState;
    bool m_isRescanningIgnoredMessageDocuments = false;
    QHash<QUuid, MessageBodyLoadState> m_messageBodyStates;
    QHash<QUuid, QList<qint64>> m_displayedMessageRowIDs;

    // Services, held for the store's lifetime.
    DeliveryStoreServices m_services;
    bool m_loadPersistedTasks = true;

    // Plain state.
    QList<CaseCandidate> m_caseCandidates;
    std::optional<QString> m_caseRootURL;
    bool m_didPrepareLocalServices = false;
    bool m_isPreparingLocalServices = false;
    bool m_isSwitchingMessagesDatabase = false;
    // Counts the clearings that set the data folder aside: a write begun in one folder must not land in the next.
    int m_localDataGeneration = 0;
    std::optional<std::stop_source> m_processingStop; // present while a processing task exists
    // Stops the case-root indexing runs on their threads when the store goes: nobody waits for their index.
    std::stop_source m_indexingStop;
    std::optional<MessagesReadCursor> m_messagesCursor;
    // The lane of the Messages file held by a read that a stop let go, the stopped run's own or the one it waited
    // for, alive until that read has returned.
    std::weak_ptr<const FileLane::Pass> m_abandonedMessagesRead;
    // A choice of the Messages file refused for a cause that passes: the file chosen and the sentence said.
    struct RefusedMessagesChoice {
        QString path {};
        QString refusal {};
    };
    std::optional<RefusedMessagesChoice> m_refusedMessagesChoice;
    // The tasks whose text waits for the lane of the Messages file; each loads by itself once it is free.
    QSet<QUuid> m_messageBodiesWaitingForLane;
    std::optional<DeliveryProcessingScope> m_activeProcessingScope;
    // The start-up load failure of the task file, kept while that file must not be replaced.
    std::optional<QString> m_taskFileLoadFailure;
    // The saves waiting for the task-file write under way to end; absent when none waits.
    std::shared_ptr<TaskSaveRound> m_nextTaskSave;
    bool m_isWritingTasks = false;
    // The per-task step of a processing run; the download workflow unless a test replaces it.
    std::function<QCoro::Task<>(QUuid)> m_processingDownloadStep;
    // Called between the steps of clearing local records; a test stops the clearing there by throwing,
    // as a kill would. Unset in the application.
    std::function<void()> m_localDataClearCheckpoint;
    // The flushes of clearing local records, off the window's thread. Before the scope: one under way
    // finishes before the rest of the store goes.
    SerialExecutor m_localDataLane;

    // The store's coroutines; last, so it ends before anything they could touch goes.
    TaskScope m_taskScope;
};
