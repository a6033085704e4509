/*
 * Turns archive errors into failure categories and records a failed archive on the store and its
 * task. The category decides whether a retry is offered. The in-memory state is published first,
 * then the task's own fields are changed, and the whole task list is saved last.
 */
#include "store/DeliveryStore.h"

#include "archive/DeliveryStoreArchiveSupport.h"
#include "model/ArchiveSourceResolutionError.h"
#include "model/CaseDocumentArchiveError.h"
#include "model/CorrectiveRearchiveError.h"
#include "model/DeliveryTaskPersisting.h"
#include "model/DocumentFilingError.h"
#include "store/ErrorDescription.h"

using namespace DeliveryStoreArchiveSupport;

QCoro::Task<> DeliveryStore::recordArchiveFailure(QUuid taskID, QString message, CaseArchiveFailureCategory category,
                                                  QString note)
{
    const bool retryable = isRetryable(category);
    // Set before the status check below, so the failure shows even for a task that has left the
    // downloaded status or the list.
    m_archiveStates.insert(taskID, CaseArchiveState::failed(message, retryable));
    publish();

    // Only a task still waiting for its archive takes the failure into its own fields.
    const qsizetype index = indexOfTask(taskID);
    if (index < 0 || m_tasks.at(index).status != DeliveryTaskStatus::downloaded)
        co_return;
    // The change tests the status again because it carries its own rule to the entry it is applied
    // to.
    applyToCurrentTasks(changingTask(taskID, [=](DeliveryTask &task) {
        if (task.status != DeliveryTaskStatus::downloaded)
            return;
        task.archiveFailureRetryable = retryable;
        task.archiveFailureCategory = category;
        task.auditNote = note;
    }));
    if (!m_loadPersistedTasks)
        co_return;

    // The failure stays on screen even when it cannot be saved; the save failure is reported beside it.
    std::optional<QString> failure = taskFileProtectionFailure();
    if (!failure) {
        // Copied after the change above, so the saved list holds the failure fields; later edits
        // to m_tasks do not reach it.
        const QList<DeliveryTask> snapshot = m_tasks;
        try {
            co_await whileAlive(m_services.taskStore->save(snapshot));
        } catch (const std::exception &error) {
            failure = localizedDescription(error);
        }
    }
    if (failure) {
        m_syncState = DeliverySyncState::failed(QStringLiteral("归档失败状态保存失败：") + *failure);
        publish();
    }
}

CaseArchiveFailureCategory DeliveryStore::archiveFailureCategory(const std::exception &error)
{
    using Category = CaseArchiveFailureCategory;
    if (dynamic_cast<const ArchiveSourceResolutionError *>(&error))
        return Category::sourceSafety;
    // The category settles the retry through isRetryable: busy becomes transient and may be
    // retried, sameDirectory becomes targetSafety and may not.
    if (const auto *rearchive = dynamic_cast<const CorrectiveRearchiveError *>(&error)) {
        switch (rearchive->errorCase()) {
        case CorrectiveRearchiveError::Case::taskNotAvailable:
            return Category::sourceSafety;
        case CorrectiveRearchiveError::Case::busy:
        case CorrectiveRearchiveError::Case::pendingAudit:
        case CorrectiveRearchiveError::Case::taskChanged:
            return Category::transient;
        case CorrectiveRearchiveError::Case::directoryNotAvailable:
        case CorrectiveRearchiveError::Case::sameDirectory:
            return Category::targetSafety;
        }
        // Each case above returns. A new enumerator needs its own case, since reaching this line
        // is undefined behaviour.
        Q_UNREACHABLE();
    }
    if (const auto *archive = dynamic_cast<const CaseDocumentArchiveError *>(&error))
        return CaseDocumentArchiveError::failureCategory(archive->errorCase());
    if (const auto *filing = dynamic_cast<const DocumentFilingError *>(&error)) {
        switch (filing->errorCase()) {
        case DocumentFilingError::Case::incomingFileMissing:
            return Category::sourceSafety;
        case DocumentFilingError::Case::targetIsDirectory:
            return Category::targetSafety;
        }
        Q_UNREACHABLE();
    }
    // An error of another type ends here, and isRetryable lets unknown be retried.
    return Category::unknown;
}
