#pragma once

#include "store/DeliveryStore.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Reaches the store's private state for what only later workflows change (busy flags, the download
// step) and for its commit path.
class DeliveryStoreTestAccess
{
public:
    static void setActiveDownloadTaskID(DeliveryStore &store, std::optional<QUuid> id)
    {
        store.m_activeDownloadTaskID = id;
    }
    static void setActiveArchiveTaskID(DeliveryStore &store, std::optional<QUuid> id)
    {
        store.m_activeArchiveTaskID = id;
    }
    static void setProcessing(DeliveryStore &store, bool processing) { store.m_isProcessingDeliveries = processing; }
    static void setSyncState(DeliveryStore &store, DeliverySyncState state) { store.m_syncState = state; }
    static void setMessagesConnectionState(DeliveryStore &store, ServiceConnectionState state)
    {
        store.m_messagesConnectionState = state;
    }
    // As a stop leaves the store: the read that holds `lane` let go, until its pass goes.
    static void setLetGoMessagesRead(DeliveryStore &store, const FileLane::Held &lane)
    {
        store.m_abandonedMessagesRead = lane;
    }
    static void setCaseDirectoryState(DeliveryStore &store, ServiceConnectionState state)
    {
        store.m_caseDirectoryConnectionState = state;
    }
    static void setManagingLocalData(DeliveryStore &store, bool managing) { store.m_isManagingLocalData = managing; }
    static void setScanningArchivedSummons(DeliveryStore &store, bool scanning)
    {
        store.m_isScanningArchivedSummons = scanning;
    }
    static void setRescanningIgnoredMessageDocuments(DeliveryStore &store, bool rescanning)
    {
        store.m_isRescanningIgnoredMessageDocuments = rescanning;
    }
    static void setDownloadState(DeliveryStore &store, const QUuid &id, CourtDownloadState state)
    {
        store.m_downloadStates.insert(id, state);
    }
    static void setArchiveState(DeliveryStore &store, const QUuid &id, CaseArchiveState state)
    {
        store.m_archiveStates.insert(id, state);
    }
    static void setCaseIndex(DeliveryStore &store, QList<CaseCandidate> candidates, std::optional<QString> root)
    {
        store.m_caseCandidates = std::move(candidates);
        store.m_caseRootURL = std::move(root);
        store.m_settings.caseDirectoryAccessEnabled = store.m_caseRootURL.has_value();
    }
    static void setDownloadStep(DeliveryStore &store, std::function<QCoro::Task<>(QUuid)> step)
    {
        store.m_processingDownloadStep = std::move(step);
    }
    static void setLocalDataClearCheckpoint(DeliveryStore &store, std::function<void()> checkpoint)
    {
        store.m_localDataClearCheckpoint = std::move(checkpoint);
    }
    static QCoro::Task<bool> updateTask(DeliveryStore &store, QUuid id, DeliveryStore::TaskChange change)
    {
        return store.updateTask(id, std::move(change));
    }
    static QCoro::Task<std::optional<QString>> commitTasksAfterSave(DeliveryStore &store,
                                                                     DeliveryStore::TaskListChange change)
    {
        return store.commitTasksAfterSave(std::move(change));
    }
};

// A private data folder "泰萨伦" with the store's files, a Messages database path and a user-defaults
// file, all inside one temporary folder.
class StoreFolders
{
public:
    StoreFolders();

    QString root() const { return m_folder.path(); }
    QString dataFolder() const { return m_folder.path() + QStringLiteral("/泰萨伦"); }
    QString taskFile() const { return dataFolder() + QStringLiteral("/delivery-tasks-v1.json"); }
    QString auditFile() const { return dataFolder() + QStringLiteral("/audit-events-v1.jsonl"); }
    QString cursorFile() const { return dataFolder() + QStringLiteral("/messages-sync-cursor-v1.json"); }
    QString stagingFolder() const { return dataFolder() + QStringLiteral("/DownloadStaging"); }
    QString indexCacheFile() const { return dataFolder() + QStringLiteral("/case-directory-index-cache-v1.bin"); }
    QString messagesDatabase() const { return m_folder.path() + QStringLiteral("/chat.db"); }
    QString defaultsFile() const { return m_folder.path() + QStringLiteral("/defaults.ini"); }

    // Real stores on these files; fakes only where a later subsystem is not built yet.
    DeliveryStoreServices services() const;
    // The live indexer, its cache in the data folder.
    CaseDirectoryIndexer caseDirectoryIndexer() const;
    std::unique_ptr<DeliveryStore> makeStore(QList<DeliveryTask> initialTasks = {},
                                             bool loadPersistedTasks = true) const;
    std::shared_ptr<QSettings> defaults() const;

private:
    QTemporaryDir m_folder;
};

// Turns the event loop until the store's run has ended; fails the current test when it has not within the
// bound for real file work, which a calendar request's whole wait fits too.
void waitForRunToEnd(const DeliveryStore &store);

// A task received at the given second of 2024-05-06 (UTC), with sensible defaults.
DeliveryTask makeTask(int second, DeliveryTaskStatus status = DeliveryTaskStatus::readyToDownload);
QString deliveryLink();
