#include "DeliveryStore.h"

#include "archive/CaseDocumentArchiving.h"
#include "intake/CourtMessageParser.h"
#include "model/AuditStoreError.h"
#include "model/DeliveryTaskPersisting.h"
#include "model/DeliveryTaskStoreError.h"
#include "model/JSONLAuditStore.h"
#include "model/MessagesSyncCursorPersisting.h"
#include "platform/bookmark/Bookmark.h"
#include "platform/core/ConcurrentRun.h"
#include "platform/core/FreedMemory.h"
#include "store/ErrorDescription.h"

namespace {

const QString unparseableReason = QStringLiteral("12368 短信正文无法可靠解析");

} // namespace

DeliveryStore::TaskMigration DeliveryStore::migrateLoadedTasks(const QList<DeliveryTask> &tasks)
{
    TaskMigration migration;
    migration.tasks.reserve(tasks.size());
    for (DeliveryTask task : tasks) {
        if (task.originalURL) {
            const std::optional<QString> normalized = CourtMessageParser::normalizedDeliveryLink(task.originalURL);
            if (normalized && *normalized != *task.originalURL) {
                task.originalURL = normalized;
                migration.repairedTasks.append(task);
            }
        }
        const bool setAsideAsIgnored = task.status == DeliveryTaskStatus::pendingReview
                                       && task.source != DeliveryTaskSource::pastedText && !task.hasDocumentSource()
                                       && !task.manualReviewLocked && task.reviewReason != unparseableReason;
        if (setAsideAsIgnored) {
            task.status = DeliveryTaskStatus::ignored;
            task.reviewReason = QStringLiteral("短信原文中未识别到可用的法院送达链接");
            task.auditNote = QStringLiteral(
                "版本升级迁移：确认无可用送达链接，已自动移入忽略目录；无文书下载，未归档。");
            migration.ignoredTasks.append(task);
        }
        migration.tasks.append(task);
    }
    return migration;
}

QCoro::Task<> DeliveryStore::prepareLocalServicesIfNeeded()
{
    if (m_didPrepareLocalServices)
        co_return;
    m_didPrepareLocalServices = true;
    // Before the first suspension: no operation of this run can have begun in the data folder yet.
    if (m_loadPersistedTasks)
        removeLocalDataLeftoversOfKilledRuns();
    // Until the tasks, the cursor and the case root are back, whatever the user presses would work on none
    // of them, and a run would keep the start-up's re-index of the case root out: the guards refuse it.
    m_isPreparingLocalServices = true;
    const std::optional<QByteArray> bookmarkData = m_services.bookmarkStore.load();
    // A saved case root has not been looked at yet: it shows as being checked, not as unauthorised.
    if (bookmarkData)
        m_caseDirectoryConnectionState = ServiceConnectionState::checking();
    publish();

    refreshCalendarConnectionState();

    std::optional<QString> auditFailure;
    try {
        co_await whileAlive(m_services.auditStore->prepareStorage());
    } catch (const std::exception &error) {
        auditFailure = localizedDescription(error);
    }
    if (auditFailure) {
        m_auditConnectionState =
            ServiceConnectionState::failed(QStringLiteral("审计日志初始化失败：") + *auditFailure);
    } else {
        m_auditFilePath = m_services.auditStore->fileURL();
        m_auditConnectionState = ServiceConnectionState::available(QStringLiteral("最小字段日志已就绪"));
    }
    publish();

    if (m_loadPersistedTasks) {
        bool tasksReady = false;
        std::optional<QList<DeliveryTask>> loaded;
        std::optional<QString> loadFailure;
        bool fileSetAside = false;
        try {
            loaded = co_await whileAlive(m_services.taskStore->loadTasks());
        } catch (const DeliveryTaskStoreError &error) {
            loadFailure = error.message();
            fileSetAside = error.errorCase() == DeliveryTaskStoreError::Case::unreadableFileSetAside;
        } catch (const std::exception &error) {
            loadFailure = localizedDescription(error);
        }
        if (loadFailure) {
            const QString detail = QStringLiteral("本地收件箱加载失败：") + *loadFailure;
            m_syncState = DeliverySyncState::failed(detail);
            // A file that is still in place holds the user's history: nothing may replace it.
            if (!fileSetAside)
                m_taskFileLoadFailure = detail;
            publish();
        } else {
            const TaskMigration migration = migrateLoadedTasks(*loaded);
            m_tasks = migration.tasks;
            sortNewestFirst(m_tasks);
            publish();
            tasksReady = true;
            if (!migration.repairedTasks.isEmpty() || !migration.ignoredTasks.isEmpty()) {
                std::optional<QString> saveFailure;
                try {
                    co_await whileAlive(m_services.taskStore->save(m_tasks));
                } catch (const std::exception &error) {
                    saveFailure = localizedDescription(error);
                }
                if (saveFailure) {
                    m_syncState = DeliverySyncState::failed(QStringLiteral("本地收件箱加载失败：") + *saveFailure);
                    publish();
                    tasksReady = false;
                } else {
                    QList<AuditEvent> events;
                    for (const DeliveryTask &task : migration.repairedTasks)
                        events.append(
                            makeTaskAuditEvent(AuditEventKind::deliveryLinkRepaired, AuditOutcome::succeeded, task));
                    for (const DeliveryTask &task : migration.ignoredTasks)
                        events.append(
                            makeTaskMatchAuditEvent(AuditEventKind::deliveryIgnored, AuditOutcome::stopped, task));
                    // One change for the whole migration, not one per line: every screen refreshes on each.
                    std::optional<QString> migrationAuditFailure;
                    for (const AuditEvent &event : std::as_const(events)) {
                        migrationAuditFailure.reset();
                        try {
                            co_await whileAlive(m_services.auditStore->append(event));
                        } catch (const std::exception &error) {
                            migrationAuditFailure = localizedDescription(error);
                        }
                    }
                    publishAuditOutcome(migrationAuditFailure, QStringLiteral("审计日志写入失败："));
                }
            }
            if (tasksReady) {
                m_selectedTaskID = m_tasks.isEmpty() ? std::nullopt : std::optional(m_tasks.first().id);
                publish();
            }
        }

        if (tasksReady) {
            std::optional<MessagesReadCursor> cursor;
            std::optional<MessagesDatabaseSwitchRecord> unfinishedSwitch;
            std::optional<QString> cursorFailure;
            try {
                cursor = co_await whileAlive(m_services.messagesCursorStore->load());
                unfinishedSwitch = co_await whileAlive(m_services.messagesCursorStore->loadSwitch());
            } catch (const std::exception &error) {
                cursorFailure = localizedDescription(error);
            }
            if (cursorFailure) {
                m_messagesCursor = fallbackMessagesCursor(m_tasks);
                m_syncState = DeliverySyncState::failed(
                    QStringLiteral("短信增量游标加载失败，已从现有任务恢复：") + *cursorFailure);
            } else {
                m_messagesCursor = cursor ? cursor : fallbackMessagesCursor(m_tasks);
            }
            publish();
            // Before anything reads the Messages file: the tasks' row IDs and the cursor are the new file's.
            if (unfinishedSwitch && cursor && !cursorFailure)
                co_await whileAlive(finishMessagesDatabaseSwitch(*unfinishedSwitch, *cursor));

            std::optional<QList<AuditEvent>> events;
            std::optional<AuditStoreError> damage;
            std::optional<QString> readFailure;
            try {
                events = co_await whileAlive(m_services.auditStore->loadEvents());
            } catch (const AuditStoreError &error) {
                damage = error;
            } catch (const std::exception &error) {
                readFailure = localizedDescription(error);
            }
            bool notesRewritten = false;
            QList<AuditEvent> missingLines;
            if (events) {
                notesRewritten = restoreInterruptedWork(*events);
                // Only against a log read whole: a line after a damaged one is not missing. A task is
                // imported before its documents are staged, and its lines come first.
                missingLines = missingImportEvents(m_tasks, *events) + missingStagedDocumentEvents(m_tasks, *events);
            } else if (damage) {
                notesRewritten = restoreInterruptedWork(damage->recoveredEvents());
                m_auditFilePath = m_services.auditStore->fileURL();
                m_auditConnectionState = ServiceConnectionState::failed(damage->message());
            } else {
                m_auditFilePath = m_services.auditStore->fileURL();
                m_auditConnectionState =
                    ServiceConnectionState::failed(QStringLiteral("审计日志读取失败：") + *readFailure);
            }
            // The history is needed only for the restore: what its reading took goes back now.
            events.reset();
            damage.reset();
            FreedMemory::returnToSystem();
            publish();
            // The restore replaced notes that claimed work no longer running: the file says so too.
            if (notesRewritten)
                co_await whileAlive(persistTasks());
            // All together: a start cut short writes them all or leaves them all to the next.
            if (!missingLines.isEmpty())
                co_await whileAlive(appendAuditEvents(std::move(missingLines)));
        }
    }

    if (m_services.caseDocumentArchiver) {
        // What archive runs killed midway left in case folders goes before anything else touches them.
        QCoro::Task<QStringList> removing = m_services.caseDocumentArchiver->removeLeftoversOfKilledRuns();
        try {
            co_await whileAlive(std::move(removing));
        } catch (const std::exception &) {
            // The records stay; the next start or the next run in that folder tries again.
        }
    }

    if (!bookmarkData) {
        m_isPreparingLocalServices = false;
        publish();
        co_return;
    }
    // The folder may lie on a mount that no longer answers: it is looked at on a pool thread, the case
    // directory showing as being checked since the start-up began.
    std::optional<ResolvedBookmark> resolved;
    try {
        QCoro::Task<ResolvedBookmark> resolving =
            runConcurrently([data = *bookmarkData] { return Bookmark::resolve(data); });
        resolved = co_await whileAlive(std::move(resolving));
    } catch (const std::exception &) {
        resolved.reset();
    }
    // A bookmark whose folder is no longer the recorded one (moved, replaced, gone) has lost its
    // authorisation: renewing it would silently point the case root at whatever sits there now.
    if (!resolved || resolved->isStale) {
        m_caseRootURL.reset();
        m_settings.caseDirectoryAccessEnabled = false;
        m_settings.caseRootPath.clear();
        m_caseDirectoryConnectionState =
            ServiceConnectionState::permissionRequired(QStringLiteral("既有目录授权已失效，请重新选择案件根目录"));
        m_isPreparingLocalServices = false;
        publish();
        co_return;
    }
    // The check goes on as the re-index of the root, which shows it as being checked from its start. The
    // re-index takes over as the busy flag in the same step, so nothing the user presses comes between.
    m_caseDirectoryConnectionState = ServiceConnectionState::notChecked();
    m_isPreparingLocalServices = false;
    co_await whileAlive(chooseCaseRoot(resolved->path, false));
}
