#include "store/DeliveryStore.h"

#include "archive/ArchiveDirectoryAccessError.h"
#include "archive/ArchiveDirectoryAccessServicing.h"
#include "archive/ArchivePaths.h"
#include "archive/DeliveryStoreArchiveSupport.h"
#include "platform/bookmark/Bookmark.h"

#include <QScopeGuard>

#include <algorithm>

using namespace DeliveryStoreArchiveSupport;

namespace {

using AccessCase = ArchiveDirectoryAccessError::Case;

// The case root as its stored bookmark names it now. A stale bookmark is refreshed in place before
// it is used; one that cannot be read or refreshed gives no root. The refreshed bookmark is written
// off the window's thread, by work `tasks` owns.
std::optional<QString> caseRootFromBookmark(const CaseRootBookmarkStore &store, TaskScope &tasks)
{
    if (!store.defaults)
        return std::nullopt;
    const std::optional<QByteArray> data = store.load();
    if (!data)
        return std::nullopt;
    try {
        const ResolvedBookmark resolved = Bookmark::resolve(*data);
        if (resolved.isStale)
            tasks.start(store.save(Bookmark::create(resolved.path)));
        return resolved.path;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

QString DeliveryStore::openArchiveDirectory(const QUuid &taskID)
{
    const auto found = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const DeliveryTask &task) {
        return task.id == taskID && task.status == DeliveryTaskStatus::completed;
    });
    if (found == m_tasks.cend() || !found->matchedCasePath)
        throw ArchiveDirectoryAccessError(AccessCase::taskNotAvailable);
    // A folder the user picked for this task alone is reached only through its own bookmark or path.
    const std::optional<QString> root = found->matchBasis == CaseMatchBasis::manualArchiveDirectory
                                            ? std::nullopt
                                            : caseRootFromBookmark(m_services.bookmarkStore, m_taskScope);
    return folderAccess(m_services.archiveDirectoryAccess)
        .openArchiveDirectory(*found->matchedCasePath, found->archiveDirectoryBookmarkData, root);
}

QCoro::Task<QString> DeliveryStore::reauthorizeArchiveDirectory(QString folderPath, QUuid taskID)
{
    if (isBusyWithTasks() || m_isManagingLocalData || m_isScanningArchivedSummons)
        throw ArchiveDirectoryAccessError(AccessCase::operationInProgress);
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found || found->status != DeliveryTaskStatus::completed || !found->matchedCasePath)
        throw ArchiveDirectoryAccessError(AccessCase::taskNotAvailable);
    const QString recordedPath = *found->matchedCasePath;

    m_activeArchiveTaskID = taskID;
    publish();
    const auto release = qScopeGuard([this, taskID, lifetime = m_taskScope.lifetime()] {
        if (lifetime->ownerAlive)
            clearActiveTaskID(ActiveTaskFlag::archive, taskID);
    });

    ArchiveDirectoryAccessServicing &access = folderAccess(m_services.archiveDirectoryAccess);
    const QByteArray bookmark =
        access.authorizeSelectedDirectory(ArchivePaths::standardized(folderPath), recordedPath, false);

    // The bookmark belongs to the recorded folder: a task that meanwhile left it does not take it.
    const TaskListChange storing = changingTask(taskID, [recordedPath, bookmark](DeliveryTask &task) {
        if (task.status == DeliveryTaskStatus::completed && task.matchedCasePath == recordedPath)
            task.archiveDirectoryBookmarkData = bookmark;
    });
    QCoro::Task<std::optional<QString>> saving = commitTasksAfterSave(storing);
    if (co_await whileAlive(std::move(saving)))
        throw ArchiveDirectoryAccessError(AccessCase::persistenceFailed);
    const std::optional<DeliveryTask> stored = task(taskID);
    if (!stored || stored->archiveDirectoryBookmarkData != bookmark)
        throw ArchiveDirectoryAccessError(AccessCase::taskNotAvailable);

    m_selectedTaskID = taskID;
    publish();
    co_return access.openArchiveDirectory(recordedPath, bookmark, std::nullopt);
}
