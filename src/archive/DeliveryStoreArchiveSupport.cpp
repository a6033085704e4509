/*
 * Small helpers shared by the archive workflows: they turn errors into retryable or final
 * failures, word the notes, choose audit kinds and supply the folder access service. Apart from
 * markArchiveRunCompleted, which edits the task it is given, they change no task.
 */
#include "DeliveryStoreArchiveSupport.h"

#include "archive/ArchiveDirectoryAccessService.h"
#include "store/ErrorDescription.h"

namespace DeliveryStoreArchiveSupport {

ArchiveFailure failureOf(const std::exception &error)
{
    return ArchiveFailure{.message = localizedDescription(error),
                          .category = DeliveryStore::archiveFailureCategory(error)};
}

bool isRetryable(CaseArchiveFailureCategory category)
{
    // The two safety categories are final, since repeating the same run would meet the same source
    // or target.
    return category == CaseArchiveFailureCategory::transient || category == CaseArchiveFailureCategory::unknown;
}

QString pendingAuditNoteSuffix()
{
    return QStringLiteral(" 本地审计待确认完成。");
}

QString removedLeftoversSentence(const CaseArchiveRunResult &result)
{
    if (result.removedLeftoverFilenames.isEmpty())
        return {};
    return QStringLiteral("已清理 %1 个上次中断时留下的临时文件。").arg(result.removedLeftoverFilenames.size());
}

QDateTime wholeSecondNow()
{
    // Built from whole seconds, so the milliseconds are zero: 12:00:05.900 becomes 12:00:05.000
    // UTC.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
}

AuditEventKind documentEventKind(const DeliveryDocument &filed, const CaseArchiveRunResult &result)
{
    // The id is checked first because names can repeat within a run. The name lists serve only
    // documents without a recorded action, and there a duplicate outranks a conflict.
    if (const auto action = result.documentActions.constFind(filed.id); action != result.documentActions.cend()) {
        switch (*action) {
        case CaseArchiveDocumentAction::deduplicated:
            return AuditEventKind::documentArchiveDeduplicated;
        case CaseArchiveDocumentAction::conflictPreserved:
            return AuditEventKind::documentArchiveConflictPreserved;
        case CaseArchiveDocumentAction::archived:
            return AuditEventKind::documentArchived;
        }
        Q_UNREACHABLE();
    }
    if (result.duplicateFilenames.contains(filed.name))
        return AuditEventKind::documentArchiveDeduplicated;
    if (result.conflictFilenames.contains(filed.name))
        return AuditEventKind::documentArchiveConflictPreserved;
    return AuditEventKind::documentArchived;
}


void markArchiveRunCompleted(DeliveryTask &task, const QList<AuditEvent> &pending, const QString &note)
{
    task.reviewReason.reset();
    task.archiveFailureRetryable.reset();
    task.archiveFailureCategory.reset();
    // Goes together with the pending list: canRearchive refuses the task while either still shows
    // unfinished audit work.
    task.archiveAuditComplete = false;
    task.pendingArchiveAuditEvents = pending;
    task.auditNote = note;
}

ArchiveDirectoryAccessServicing &folderAccess(const std::shared_ptr<ArchiveDirectoryAccessServicing> &service)
{
    if (service)
        return *service;
    // Created on first use and shared by later calls, so the returned reference stays valid until
    // the program exits.
    static ArchiveDirectoryAccessService live;
    return live;
}

std::shared_ptr<ArchiveDirectoryAccessServicing> sharedFolderAccess(
    const std::shared_ptr<ArchiveDirectoryAccessServicing> &service)
{
    // Without a service each call makes a new one, owned by the caller, unlike the single static
    // object above.
    return service ? service : std::make_shared<ArchiveDirectoryAccessService>();
}

} // namespace DeliveryStoreArchiveSupport
