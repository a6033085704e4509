/*
 * Polls the store while the event loop runs, until neither a store-wide operation nor the work of
 * a single task is under way, for at most 20 seconds. A short further wait then lets the last
 * operation return.
 */
#include "StoreQuiet.h"

#include "store/DeliveryStore.h"

#include <QTest>

#include <algorithm>

namespace {

bool isTaskQuiet(const DeliveryStore &store, const QUuid &taskID)
{
    return store.messageBodyState(taskID).kind != MessageBodyLoadState::Kind::loading
           && store.mergeState(taskID).kind != StagedPDFMergeState::Kind::working
           && store.rearchiveState(taskID).kind != CaseArchiveState::Kind::working;
}

} // namespace

void waitForStoreToGoQuiet(const DeliveryStore &store)
{
    const bool quiet = QTest::qWaitFor(
        [&store] {
            // The list is fetched anew at each poll, because the awaited work may change the tasks
            // meanwhile.
            const QList<DeliveryTask> &tasks = store.tasks();
            return !store.activeDownloadTaskID() && !store.activeArchiveTaskID() && !store.hasProcessingTask()
                   && !store.isManagingLocalData() && !store.isScanningArchivedSummons()
                   && !store.isRefreshingPendingArchives()
                   && std::all_of(tasks.cbegin(), tasks.cend(),
                                  [&store](const DeliveryTask &task) { return isTaskQuiet(store, task.id); });
        },
        20000);
    Q_ASSERT(quiet);
    // The operation that released its marker still returns through the event loop.
    QTest::qWait(50);
}
