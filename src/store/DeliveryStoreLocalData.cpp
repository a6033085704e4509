#include "DeliveryStore.h"

#include "matching/CaseDirectoryIndexCache.h"
#include "model/CaseDirectoryBindingPersisting.h"
#include "model/DeliveryTaskPersisting.h"
#include "model/JSONCaseDirectoryBindingStore.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "store/ErrorDescription.h"

#include <QLocale>

void DeliveryStore::removeLocalDataLeftoversOfKilledRuns()
{
    const LocalDataMaintenanceService &maintenance = *m_services.localDataMaintenance;
    try {
        // A clearing killed after it set the data folder aside: the records went, and the case root's
        // authorisation goes with them.
        if (maintenance.hasSetAsideLocalData()) {
            m_services.bookmarkStore.removeNow();
            maintenance.removeSetAsideLocalData();
        }
    } catch (const std::exception &) {
        // What stays aside holds no record any more; the next start or clearing tries again.
    }
    // A download or merge of this run writes its own temporaries, which are not leftovers.
    if (!canManageLocalData())
        return;
    try {
        maintenance.removeStagingTemporaries();
    } catch (const std::exception &) {
        // They hold nothing a task refers to; the next start tries again.
    }
    // Nothing of this run saves a store yet either: any save temporary in the data folder is a kill's.
    try {
        maintenance.removeStoreTemporaries({JSONDeliveryTaskStore::temporaryPrefix(),
                                            JSONCaseDirectoryBindingStore::temporaryPrefix(),
                                            CaseDirectoryIndexCache::temporaryPrefix()},
                                           {JSONMessagesSyncCursorStore::temporaryName()});
    } catch (const std::exception &) {
        // No store reads them; the next start tries again.
    }
}

void DeliveryStore::reachLocalDataClearCheckpoint() const
{
    if (m_localDataClearCheckpoint)
        m_localDataClearCheckpoint();
}

QCoro::Task<> DeliveryStore::cleanUpArchivedStagingCopies()
{
    if (!canManageLocalData()) {
        m_localDataMaintenanceMessage = QStringLiteral("正在处理送达事项，请完成后再清理暂存副本。");
        publish();
        co_return;
    }
    m_isManagingLocalData = true;
    publish();

    QSet<QUuid> taskIDs;
    for (const DeliveryTask &task : completedTasks())
        taskIDs.insert(task.id);
    try {
        const StagingDirectoryRemovalSummary summary =
            m_services.localDataMaintenance->removeStagingDirectories(taskIDs);
        if (summary.removedDirectoryCount == 0) {
            m_localDataMaintenanceMessage = QStringLiteral("没有可清理的已归档暂存副本。");
        } else {
            const QString size = QLocale(QLocale::Chinese, QLocale::China)
                                     .formattedDataSize(summary.byteCount, 1, QLocale::DataSizeSIFormat);
            m_localDataMaintenanceMessage =
                QStringLiteral("已清理 %1 个已归档暂存目录、%2 份文件（%3）；案件目录中的归档文书未改动。"
                               "这些事项此后不能再由本应用自动重新归档。")
                    .arg(summary.removedDirectoryCount)
                    .arg(summary.fileCount)
                    .arg(size);
        }
    } catch (const std::exception &error) {
        m_localDataMaintenanceMessage = QStringLiteral("暂存清理失败：") + localizedDescription(error);
    }
    m_isManagingLocalData = false;
    publish();
}

QCoro::Task<> DeliveryStore::clearLocalRecords()
{
    if (!canManageLocalData()) {
        m_localDataMaintenanceMessage = QStringLiteral("正在处理送达事项，请完成后再清除本地记录。");
        publish();
        co_return;
    }
    if (!m_loadPersistedTasks) {
        m_localDataMaintenanceMessage = QStringLiteral("当前运行模式不允许清除正式本地记录。");
        publish();
        co_return;
    }
    m_isManagingLocalData = true;
    publish();

    // The data folder goes aside in one rename before anything else changes: a kill before it leaves
    // every record with its staged files, a kill after it leaves none, and the next start removes what
    // was set aside. The failure step below likewise leaves disk and memory on the same side. Memory
    // follows the rename before anything waits, so no operation meanwhile sees records the disk no longer
    // holds; the rename's flush and the bookmark's removal, in that order, then wait off the window's thread.
    std::optional<QString> failure;
    bool setAside = false;
    try {
        reachLocalDataClearCheckpoint();
        m_services.localDataMaintenance->setAllLocalDataAside();
        setAside = true;
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
    }
    if (setAside) {
        ++m_localDataGeneration;
        m_tasks.clear();
        m_selectedTaskID.reset();
        m_settings = AppSafetySettings{};
        m_messagesConnectionState = ServiceConnectionState::notChecked();
        m_refusedMessagesChoice.reset();
        m_caseDirectoryConnectionState = ServiceConnectionState::notChecked();
        m_auditConnectionState = ServiceConnectionState::notChecked();
        m_indexedCaseCount = 0;
        m_auditFilePath.clear();
        m_syncState = DeliverySyncState::idle();
        m_downloadStates.clear();
        m_stagedPDFMergeStates.clear();
        m_archiveStates.clear();
        m_rearchiveStates.clear();
        m_lastAutomationSummary.reset();
        m_batchProgress.reset();
        m_messagesCursor.reset();
        m_caseCandidates.clear();
        m_caseRootURL.reset();
        // The unreadable task file went with the data folder; an empty list may be written again.
        m_taskFileLoadFailure.reset();
        publish();
        try {
            QCoro::Task<> flushing = m_localDataLane.run(
                [maintenance = *m_services.localDataMaintenance] { maintenance.makeSetAsideDurable(); });
            co_await whileAlive(std::move(flushing));
            reachLocalDataClearCheckpoint();
            QCoro::Task<> forgetting = m_services.bookmarkStore.remove();
            co_await whileAlive(std::move(forgetting));
            reachLocalDataClearCheckpoint();
        } catch (const std::exception &error) {
            failure = localizedDescription(error);
        }
    }
    if (!failure) {
        try {
            m_services.localDataMaintenance->removeSetAsideLocalData();
            reachLocalDataClearCheckpoint();
            m_services.localDataMaintenance->recreateApplicationSupportRoot();
            reachLocalDataClearCheckpoint();
            co_await whileAlive(m_services.taskStore->save({}));
            reachLocalDataClearCheckpoint();
            co_await whileAlive(m_services.caseDirectoryBindingStore->saveBindings({}));
            reachLocalDataClearCheckpoint();
            co_await whileAlive(m_services.auditStore->prepareStorage());
        } catch (const std::exception &error) {
            failure = localizedDescription(error);
        }
    }
    if (failure) {
        m_localDataMaintenanceMessage = QStringLiteral("本地记录清除失败：") + *failure;
        m_isManagingLocalData = false;
        publish();
        co_return;
    }
    m_auditFilePath = m_services.auditStore->fileURL();
    m_auditConnectionState = ServiceConnectionState::available(QStringLiteral("最小字段日志已重建"));
    refreshCalendarConnectionState();
    m_localDataMaintenanceMessage = QStringLiteral(
        "本机任务、暂存副本、审计记录、短信游标和案件目录授权已清除；案件目录中的归档文书及系统日历未改动。");
    m_isManagingLocalData = false;
    publish();
}
