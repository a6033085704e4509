#pragma once

#include "common/AwaitTask.h"
#include "StoreTestSupport.h"
#include "common/TestSupport.h"

#include "model/JSONLAuditStore.h"

#include <QFile>

#include <gtest/gtest.h>

#include <concepts>
#include <functional>
#include <optional>
#include <ostream>

// Failure messages name a table row instead of dumping its bytes; a test file's own rows reach this
// through `using ::PrintTo;` in its namespace.
template<typename Row>
    requires std::same_as<decltype(Row::name), const char *>
void PrintTo(const Row &row, std::ostream *stream)
{
    *stream << row.name;
}

// The error a refused action threw, or nothing when it did not refuse with this error type.
template<typename Error, typename T>
std::optional<typename Error::Case> refusalOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const Error &error) {
        return error.errorCase();
    }
    return std::nullopt;
}

inline QList<AuditEvent> auditLogOf(const StoreFolders &folders)
{
    if (!QFile::exists(folders.auditFile()))
        return {};
    return JSONLAuditStore::decodeLog(readTestFile(folders.auditFile()));
}

inline QList<DeliveryTask> savedTasksOf(const StoreFolders &folders)
{
    return DeliveryTask::decodeList(readTestFile(folders.taskFile()));
}

// A store on the same folders after a restart: the saved tasks, bindings and case root read back.
inline std::unique_ptr<DeliveryStore> restartedStore(const StoreFolders &folders)
{
    auto store = folders.makeStore();
    awaitTask(store->prepareLocalServicesIfNeeded());
    return store;
}

inline const DeliveryTask &taskIn(const QList<DeliveryTask> &tasks, const QUuid &id)
{
    static const DeliveryTask none;
    for (const DeliveryTask &task : tasks) {
        if (task.id == id)
            return task;
    }
    ADD_FAILURE() << "no task " << id.toString().toStdString();
    return none;
}

// One busy flag, raised on a store.
struct BusyFlagRow {
    const char *name;
    std::function<void(DeliveryStore &)> raise;
};

inline const BusyFlagRow busyFlagRows[] = {
    {"archiveRunning",
     [](DeliveryStore &store) { DeliveryStoreTestAccess::setActiveArchiveTaskID(store, QUuid::createUuid()); }},
    {"downloadRunning",
     [](DeliveryStore &store) { DeliveryStoreTestAccess::setActiveDownloadTaskID(store, QUuid::createUuid()); }},
    {"processingRun", [](DeliveryStore &store) { DeliveryStoreTestAccess::setProcessing(store, true); }},
    {"syncing", [](DeliveryStore &store) { DeliveryStoreTestAccess::setSyncState(store, DeliverySyncState::syncing()); }},
    {"reindexing",
     [](DeliveryStore &store) {
         DeliveryStoreTestAccess::setCaseDirectoryState(store, ServiceConnectionState::checking());
     }},
};

inline std::string busyRowName(const testing::TestParamInfo<BusyFlagRow> &info)
{
    return info.param.name;
}
