#include "store/DeliveryStore.h"

#include "archive/ArchiveDirectoryAccessError.h"
#include "archive/ArchiveDirectoryAccessService.h"
#include "archive/ArchivePaths.h"
#include "model/ArchiveTaskDirectorySelectionError.h"
#include "platform/bookmark/Bookmark.h"
#include "platform/core/ConcurrentRun.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

namespace {

using Case = ArchiveTaskDirectorySelectionError::Case;

// Stops the folder's access, once it was started, when the operation ends, whatever the outcome.
class FolderAccess
{
public:
    FolderAccess(QString folderPath, bool started) : m_folderPath(std::move(folderPath)), m_started(started) {}
    ~FolderAccess()
    {
        if (m_started)
            Bookmark::stopAccessing(m_folderPath);
    }
    FolderAccess(const FolderAccess &) = delete;
    FolderAccess &operator=(const FolderAccess &) = delete;

private:
    QString m_folderPath;
    bool m_started;
};

// The folder itself, opened without following a symbolic link: it exists, is a directory and can be read.
std::optional<FileIdentity> openedFolderIdentity(const QString &folderPath)
{
    try {
        const FileDescriptor folder = PosixFiles::openDirectory(folderPath);
        return PosixFiles::status(folder.get()).identity;
    } catch (const FileSystemError &) {
        return std::nullopt;
    }
}

bool isStillFolder(const QString &folderPath, const FileIdentity &identity)
{
    try {
        const std::optional<FileStatus> status = PosixFiles::status(folderPath);
        return status && status->kind == FileKind::directory && status->identity == identity;
    } catch (const FileSystemError &) {
        return false;
    }
}

// What the checks of the chosen folder found; they run on a pool thread, as the folder may lie on a mount
// that no longer answers.
struct FolderCheck {
    bool accessStarted = false;
    bool available = false;
    std::optional<QByteArray> bookmark {};
};

FolderCheck checkFolder(const QString &folder, const std::shared_ptr<ArchiveDirectoryAccessServicing> &accessService)
{
    FolderCheck check{.accessStarted = Bookmark::startAccessing(folder)};
    const std::optional<FileIdentity> identity = openedFolderIdentity(folder);
    if (!identity)
        return check;
    // Only a bookmark that cannot be made may be done without, and only where no security scope is
    // required: a refusal by the access service (a link, a missing or another folder) always stands.
    bool refused = false;
    try {
        check.bookmark = accessService->authorizeSelectedDirectory(folder, folder, true);
    } catch (const ArchiveDirectoryAccessError &) {
        refused = true;
    } catch (const std::exception &) {
        refused = accessService->requiresSecurityScope();
    }
    // The path must still lead to the folder that was checked, so the bookmark and the recorded path
    // name the same folder.
    check.available = !refused && isStillFolder(folder, *identity);
    return check;
}

} // namespace

QCoro::Task<DeliveryTask> DeliveryStore::selectArchiveTaskDirectory(QString folderPath, QUuid taskID)
{
    if (isBusyWithTasks() || m_isScanningArchivedSummons)
        throw ArchiveTaskDirectorySelectionError(Case::busy);
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found || !(found->status == DeliveryTaskStatus::downloaded || found->isPreliminarilyIgnored()))
        throw ArchiveTaskDirectorySelectionError(Case::taskNotAvailable);

    if (folderPath.trimmed().isEmpty())
        throw ArchiveTaskDirectorySelectionError(Case::directoryNotAvailable);
    const QString folder = ArchivePaths::standardized(folderPath);
    const std::shared_ptr<ArchiveDirectoryAccessServicing> accessService =
        m_services.archiveDirectoryAccess ? m_services.archiveDirectoryAccess
                                          : std::make_shared<ArchiveDirectoryAccessService>();
    QCoro::Task<FolderCheck> checking =
        runConcurrently([folder, accessService] { return checkFolder(folder, accessService); });
    const FolderCheck check = co_await whileAlive(std::move(checking));
    const FolderAccess access(folder, check.accessStarted);
    if (!check.available)
        throw ArchiveTaskDirectorySelectionError(Case::directoryNotAvailable);
    const std::optional<QByteArray> bookmark = check.bookmark;

    // Other work may have begun, and the task changed, while the folder was looked at.
    if (isBusyWithTasks() || m_isScanningArchivedSummons)
        throw ArchiveTaskDirectorySelectionError(Case::busy);
    const std::optional<DeliveryTask> current = task(taskID);
    if (!current || !(current->status == DeliveryTaskStatus::downloaded || current->isPreliminarilyIgnored()))
        throw ArchiveTaskDirectorySelectionError(Case::taskNotAvailable);

    const TaskChange choose = [folder, bookmark](DeliveryTask &task) {
        task.auditNote = task.isPreliminarilyIgnored()
                             ? QStringLiteral("用户已为本案单独选择归档目录；人工审阅短信后可制作 PDF 并归档，"
                                              "全局案件根目录不参与本次处理。")
                             : QStringLiteral("用户已为本案单独选择归档目录；将直接归档，全局案件根目录不参与本次处理。");
        task.matchedCasePath = folder;
        task.archiveDirectoryBookmarkData = bookmark;
        task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
        task.matchedPartyNames.reset();
        task.archiveFailureRetryable.reset();
        task.archiveFailureCategory.reset();
        task.reviewReason.reset();
    };
    const std::function<void()> clearArchiveState = [this, taskID] { m_archiveStates.remove(taskID); };
    QCoro::Task<std::optional<DeliveryTask>> saving = saveReviewedTask(*current, choose, clearArchiveState);
    const std::optional<DeliveryTask> chosen = co_await whileAlive(std::move(saving));
    if (!chosen)
        throw ArchiveTaskDirectorySelectionError(Case::persistenceFailed);
    co_await whileAlive(appendAudit(chosenFolderAuditEvent(*chosen, CaseMatchBasis::manualArchiveDirectory)));
    co_return *chosen;
}
