/*
 * Turns a message that was set aside into a task whose text can be made into a PDF, then starts
 * its download. The order matters: check the task, load the whole body, save the body and the new
 * status, and only then call download(). Other work can change the store at each co_await, so the
 * task is looked up again and its ignored state tested again before it is changed. Refusals are
 * shown through the task's download state.
 */
#include "store/DeliveryStore.h"

#include "intake/TextDeliveryClassifier.h"

namespace {

const QString noUniqueFolderRefusal = QStringLiteral("尚未形成已授权的唯一案件目录，未制作 PDF、未归档。");
const QString bodyNotReadRefusal = QStringLiteral("完整短信正文尚未读取，未制作 PDF、未归档。");
const QString saveFailedRefusal = QStringLiteral("制作指令未能保存，本次没有生成 PDF 或归档。");
const QString fallbackTitle = QStringLiteral("短信式法院文书");
const QString actionNote =
    QStringLiteral("用户人工审阅完整短信正文后选择制作归档 PDF；正在执行安全生成与唯一目录归档。");

} // namespace

bool DeliveryStore::isMessagePDFEligible(const DeliveryTask &task) const
{
    // Pasted text and tasks without a positive message ID are left out. The remaining tests keep
    // this from overlapping other store work.
    return task.isPreliminarilyIgnored() && task.messageID > 0 && task.source != DeliveryTaskSource::pastedText
           && !m_activeDownloadTaskID && !m_activeArchiveTaskID && !m_isProcessingDeliveries
           && m_syncState.kind != DeliverySyncState::Kind::syncing
           && m_caseDirectoryConnectionState.kind != ServiceConnectionState::Kind::checking
           && !m_isScanningArchivedSummons;
}

bool DeliveryStore::canMakeMessagePDF(const DeliveryTask &task) const
{
    // Adds the archiving conditions to eligibility: the task must be archivable automatically and
    // have a resolved case candidate.
    return isMessagePDFEligible(task) && canArchiveAutomatically(task) && resolvedCaseCandidate(task).has_value();
}

QCoro::Task<> DeliveryStore::makeMessagePDFAndArchive(QUuid taskID)
{
    const auto refuse = [this, taskID](const QString &detail) {
        m_downloadStates.insert(taskID, CourtDownloadState::failed(detail, true));
        publish();
    };

    const std::optional<DeliveryTask> found = task(taskID);
    if (!found || !canMakeMessagePDF(*found)) {
        refuse(noUniqueFolderRefusal);
        co_return;
    }

    co_await whileAlive(loadMessageBody(taskID, false));
    const MessageBodyLoadState body = messageBodyState(taskID);
    if (body.kind == MessageBodyLoadState::Kind::unavailable) {
        refuse(body.text);
        co_return;
    }
    if (body.kind != MessageBodyLoadState::Kind::loaded) {
        refuse(bodyNotReadRefusal);
        co_return;
    }
    // The body loaded while other work ran: go on only with the same task, still set aside.
    const std::optional<DeliveryTask> current = task(taskID);
    if (!current || !current->isPreliminarilyIgnored())
        co_return;

    const QString text = body.text;
    // The change captures copies and finds the task by ID in the list it is given, so it depends
    // on no earlier pointer or position. A task that is gone or no longer ignored by then is left
    // as it is.
    const TaskListChange turningIntoNotice = [taskID, text](QList<DeliveryTask> &tasks) {
        for (DeliveryTask &task : tasks) {
            if (task.id != taskID || !task.isPreliminarilyIgnored())
                continue;
            task.messageBody = text;
            if (!task.hasMessageDocumentTitle()) // a blank title would leave nothing to render
                task.messageDocumentTitle = TextDeliveryClassifier::documentTitle(text).value_or(fallbackTitle);
            // From here the task counts as waiting for download. The ignore time, review reason
            // and review lock are cleared with it, so that one save records the whole switch.
            task.status = DeliveryTaskStatus::readyToDownload;
            task.finalIgnoredAt.reset();
            task.reviewReason.reset();
            task.manualReviewLocked = false;
            task.auditNote = actionNote;
        }
    };
    QCoro::Task<std::optional<QString>> commit = commitTasksAfterSave(turningIntoNotice);
    // A returned text means the save failed; an empty optional means the task list was saved.
    const std::optional<QString> failure = co_await whileAlive(std::move(commit));
    if (failure) {
        refuse(saveFailedRefusal);
        co_return;
    }
    // The body now lives on the task itself.
    m_messageBodyStates.remove(taskID);
    m_displayedMessageRowIDs.remove(taskID);
    publish();

    // Reached only after a successful save. What happens from here on is reported by download()
    // itself.
    co_await whileAlive(download(taskID));
}
