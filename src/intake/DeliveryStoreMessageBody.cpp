/*
 * Supplies the message text for one task and keeps, per task ID, a load state and the row IDs
 * behind the text. loadMessageBody drives the path: a body stored in the task ends it at once;
 * otherwise it takes the file's lane, reads the candidate rows and tries to assemble them, falling
 * back to the task's own row. For a preliminarily ignored task an assembled message also goes
 * through joinMultipartSegments, which records the merge in the task list. Members can change
 * while a coroutine is suspended, so the task is looked up again after waiting for the lane.
 */
#include "store/DeliveryStore.h"

#include "intake/CourtMessageDataSource.h"
#include "intake/CourtMessageParser.h"
#include "intake/CourtMultipartMessageJoiner.h"
#include "intake/MessagesDataSourceError.h"
#include "model/DeliveryTaskPersisting.h"
#include "model/ReviewTaskActionError.h"
#include "platform/core/TextRules.h"
#include "store/DeliveryTaskSaveError.h"
#include "store/ErrorDescription.h"

namespace {

// sourceMessageBody wins over messageBody, and a blank text counts as none.
std::optional<QString> storedBody(const DeliveryTask &task)
{
    if (task.sourceMessageBody && !TextRules::isBlank(*task.sourceMessageBody))
        return task.sourceMessageBody;
    if (task.messageBody && !TextRules::isBlank(*task.messageBody))
        return task.messageBody;
    return std::nullopt;
}

QString rowList(const QList<qint64> &rowIDs)
{
    QStringList rows;
    for (qint64 rowID : rowIDs)
        rows.append(QStringLiteral("#%1").arg(rowID));
    return rows.join(QStringLiteral("、"));
}

} // namespace

MessageBodyLoadState DeliveryStore::messageBodyState(const QUuid &taskID) const
{
    // A stored body outranks the remembered states, so a task that has one shows as loaded before
    // a load was asked for.
    if (const std::optional<DeliveryTask> found = task(taskID)) {
        if (const std::optional<QString> body = storedBody(*found))
            return MessageBodyLoadState::loaded(*body);
    }
    // A text waiting for another read says what that read is: one a stop let go is the file not answering;
    // any other is on its way, as this one will be.
    if (m_messageBodiesWaitingForLane.contains(taskID))
        return isLetGoMessagesRead(messagesDatabasePath())
                   ? MessageBodyLoadState::unavailable(
                         MessagesDataSourceError(MessagesDataSourceError::Case::notAnswering).message())
                   : MessageBodyLoadState::loading();
    return m_messageBodyStates.value(taskID, MessageBodyLoadState::idle());
}

// The rows behind the text last loaded win, as an assembled message may span more rows than the
// task has recorded.
QList<qint64> DeliveryStore::displayedMessageRowIDs(const QUuid &taskID) const
{
    if (m_displayedMessageRowIDs.contains(taskID))
        return m_displayedMessageRowIDs.value(taskID);
    const std::optional<DeliveryTask> found = task(taskID);
    return found ? found->sourceMessageIDs() : QList<qint64>();
}

// Returns a task only when its rows must be read. Otherwise it has already set the final state and
// published it, so the caller just stops on an empty result.
std::optional<DeliveryTask> DeliveryStore::messageBodyTaskToRead(const QUuid &taskID)
{
    const std::optional<DeliveryTask> opened = task(taskID);
    if (!opened) {
        m_messageBodyStates.insert(taskID,
                                   MessageBodyLoadState::unavailable(QStringLiteral("该送达事项已不在本地任务列表中。")));
        publish();
        return std::nullopt;
    }
    if (const std::optional<QString> body = storedBody(*opened)) {
        m_displayedMessageRowIDs.insert(taskID, opened->sourceMessageIDs());
        m_messageBodyStates.insert(taskID, MessageBodyLoadState::loaded(TextRules::trimmed(*body)));
        publish();
        return std::nullopt;
    }
    if (opened->messageID < 1 || opened->source == DeliveryTaskSource::pastedText) {
        m_messageBodyStates.insert(taskID, MessageBodyLoadState::unavailable(
                                               QStringLiteral("该粘贴导入事项来自旧版本，原始短信正文未被保留。")));
        publish();
        return std::nullopt;
    }
    return opened;
}

QCoro::Task<FileLane::Held> DeliveryStore::waitForMessageBodyLane(QUuid taskID)
{
    // The file in use may change while the text waits: the lane taken is that of the file then in use.
    for (;;) {
        const QString path = messagesDatabasePath();
        // path is read before the wait and compared after it. When the two differ, this lane goes
        // out of scope and the loop takes one for the new path.
        FileLane::Held lane = co_await whileAlive(FileLane::take(path));
        if (!task(taskID))
            co_return FileLane::Held();
        if (path == messagesDatabasePath())
            co_return lane;
    }
}

QCoro::Task<> DeliveryStore::loadMessageBody(QUuid taskID, bool forceReload)
{
    const MessageBodyLoadState current = messageBodyState(taskID);
    // A repeated request is dropped while a text is loaded or loading. An unknown task is let
    // through, so that messageBodyTaskToRead can report it missing. forceReload skips only this
    // test: a body stored in the task is still used instead of a read.
    if (!forceReload && task(taskID)
        && (current.kind == MessageBodyLoadState::Kind::loaded || current.kind == MessageBodyLoadState::Kind::loading))
        co_return;
    std::optional<DeliveryTask> opened = messageBodyTaskToRead(taskID);
    // A text that waits loads by itself once the lane is free; asked for again meanwhile, it waits on.
    if (!opened || m_messageBodiesWaitingForLane.contains(taskID))
        co_return;
    // While another read of the file has not returned, the text waits for it without a thread, and the
    // connection's state is the other read's to tell.
    FileLane::Held lane = FileLane::tryTake(messagesDatabasePath());
    if (!lane) {
        // Set before suspending: messageBodyState reads this set to show the wait, and a second
        // call for the task returns on it instead of queueing again.
        m_messageBodiesWaitingForLane.insert(taskID);
        publish();
        lane = co_await whileAlive(waitForMessageBodyLane(taskID));
        m_messageBodiesWaitingForLane.remove(taskID);
        // The task may have changed or gone meanwhile.
        opened = messageBodyTaskToRead(taskID);
        if (!opened)
            co_return;
    }
    m_messageBodyStates.insert(taskID, MessageBodyLoadState::loading());
    publish();

    // The paths that do not throw return inside the try, so beyond the handlers exactly one of
    // these is set; the dereference of otherError at the end depends on that.
    std::optional<MessagesDataSourceError> sourceError;
    std::optional<QString> otherError;
    try {
        const MessagesAccess access = co_await whileAlive(m_services.messagesDataSource->checkAccess());
        m_settings.messagesAccessEnabled = access.readable;
        // Evaluated after the access check, so neighbours come from the task list as it is now,
        // while opened is a copy taken earlier.
        const QList<qint64> rowIDs = CourtMultipartMessageJoiner::multipartMessageIDs(*opened, m_tasks);
        const QList<RawMessageRecord> records = co_await whileAlive(m_services.messagesDataSource->fetchMessages(rowIDs));
        // No further read of the file follows. Letting the lane go here keeps other reads from
        // waiting through the save in joinMultipartSegments.
        lane.reset();
        if (const std::optional<CourtMultipartMessageAssembly> assembly =
                CourtMultipartMessageJoiner::assemble(opened->messageID, records)) {
            QUuid target = taskID;
            // For other tasks the joined text is shown under the opened task and the task list
            // stays as it is. If the merge throws, the lines below are skipped and the joined text
            // is not shown.
            if (opened->isPreliminarilyIgnored())
                target = co_await whileAlive(joinMultipartSegments(*assembly, taskID));
            m_messagesConnectionState =
                ServiceConnectionState::available(QStringLiteral("已按精确行号只读加载并拼接同批长短信"));
            m_displayedMessageRowIDs.insert(target, assembly->messageIDs);
            m_messageBodyStates.insert(target, MessageBodyLoadState::loaded(assembly->body));
            // The opened task was a later part: the text now belongs to the primary task, so the
            // opened one's entries go.
            if (target != taskID) {
                m_messageBodyStates.remove(taskID);
                m_displayedMessageRowIDs.remove(taskID);
                m_selectedTaskID = target;
            }
            publish();
            co_return;
        }
        const auto own = std::find_if(records.cbegin(), records.cend(), [&](const RawMessageRecord &record) {
            return record.messageID == opened->messageID;
        });
        if (own == records.cend()) {
            m_messageBodyStates.insert(taskID, MessageBodyLoadState::unavailable(
                                                   QStringLiteral("在 Messages 中未找到短信记录 #%1。").arg(opened->messageID)));
            publish();
            co_return;
        }
        QString text;
        // The plain text comes first if it passes isReadableCourtText; otherwise the attributed
        // body is decoded. With neither, text stays empty and the task is reported as unavailable.
        if (own->text && CourtMessageParser::isReadableCourtText(*own->text))
            text = CourtMessageParser::normalizeBody(*own->text);
        else if (own->attributedBody)
            text = CourtMessageParser::normalizeBody(CourtMessageParser::decodeAttributedBody(*own->attributedBody).body);
        text = TextRules::trimmed(text);
        if (text.isEmpty()) {
            m_messageBodyStates.insert(
                taskID, MessageBodyLoadState::unavailable(QStringLiteral("短信记录存在，但正文为空或无法可靠读取。")));
        } else {
            m_messagesConnectionState =
                ServiceConnectionState::available(QStringLiteral("已按短信行号只读加载当前事项完整正文"));
            m_displayedMessageRowIDs.insert(taskID, QList<qint64>{opened->messageID});
            m_messageBodyStates.insert(taskID, MessageBodyLoadState::loaded(text));
        }
        publish();
        co_return;
    } catch (const MessagesDataSourceError &error) {
        sourceError = error;
    } catch (const std::exception &error) {
        otherError = localizedDescription(error);
    }
    // An error of the data source concerns the connection as a whole, so it also turns the access
    // setting off. Another error marks just this task and leaves the connection state alone.
    if (sourceError) {
        m_settings.messagesAccessEnabled = false;
        m_messagesConnectionState = sourceError->errorCase() == MessagesDataSourceError::Case::permissionDenied
                                        ? ServiceConnectionState::permissionRequired(sourceError->message())
                                        : ServiceConnectionState::failed(sourceError->message());
        m_messageBodyStates.insert(taskID, MessageBodyLoadState::unavailable(sourceError->message()));
    } else {
        m_messageBodyStates.insert(
            taskID, MessageBodyLoadState::unavailable(QStringLiteral("短信正文读取失败：") + *otherError));
    }
    publish();
}

// The parameters are taken by value, because the coroutine still uses them after suspending, when
// a caller's objects may be gone.
QCoro::Task<QUuid> DeliveryStore::joinMultipartSegments(CourtMultipartMessageAssembly assembly, QUuid openedTaskID)
{
    const auto primary = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const DeliveryTask &task) {
        return task.messageID == assembly.primaryMessageID && task.status == DeliveryTaskStatus::ignored;
    });
    if (primary == m_tasks.cend())
        throw ReviewTaskActionError(ReviewTaskActionError::Case::taskNotAvailable);
    // Copied out of the iterator, which may no longer be valid once the coroutine has suspended
    // and m_tasks has changed.
    const QUuid primaryID = primary->id;
    const qint64 primaryRow = assembly.primaryMessageID;
    QHash<qint64, QUuid> partTasks;
    for (const DeliveryTask &task : std::as_const(m_tasks)) {
        if (assembly.messageIDs.contains(task.messageID) && !partTasks.contains(task.messageID))
            partTasks.insert(task.messageID, task.id);
    }
    // Every row needs a task. With rows 101, 102 and 103 but tasks only for the first two, 2 is
    // not 3 and the merge stops before changing anything.
    if (partTasks.size() != QSet<qint64>(assembly.messageIDs.cbegin(), assembly.messageIDs.cend()).size())
        throw ReviewTaskActionError(ReviewTaskActionError::Case::taskNotAvailable);

    // Stays true when the primary lists these very rows and the other parts point to it. Opening
    // such a message again then neither saves nor adds an audit event.
    bool alreadyJoined = primary->sourceMessageIDs() == assembly.messageIDs;
    for (const DeliveryTask &task : std::as_const(m_tasks)) {
        if (task.id != primaryID && partTasks.value(task.messageID) == task.id
            && task.mergedIntoMessageID != primaryRow)
            alreadyJoined = false;
    }
    if (!alreadyJoined) {
        const QString primaryNote = QStringLiteral("定点读取确认 Messages 记录 ") + rowList(assembly.messageIDs)
                                    + QStringLiteral(" 为同批长短信分段；已合并展示，未运行完整处理、未生成 PDF、未归档。");
        const TaskListChange change = [=](QList<DeliveryTask> &tasks) {
            for (DeliveryTask &task : tasks) {
                if (task.id == primaryID) {
                    task.multipartMessageIDs = assembly.messageIDs;
                    task.mergedIntoMessageID.reset();
                    // An absent value does not erase what the task already has, and an existing
                    // document title is kept.
                    if (assembly.courtName)
                        task.courtName = assembly.courtName;
                    if (assembly.caseNumber)
                        task.caseNumber = assembly.caseNumber;
                    if (!task.messageDocumentTitle)
                        task.messageDocumentTitle = assembly.documentTitle;
                    task.reviewReason = QStringLiteral("已拼接同批长短信，等待人工决定忽略或制作归档 PDF");
                    task.auditNote = primaryNote;
                } else if (partTasks.value(task.messageID) == task.id) {
                    task.mergedIntoMessageID = primaryRow;
                    task.reviewReason = QStringLiteral("该短信分段已并入记录 #%1").arg(primaryRow);
                    task.auditNote = QStringLiteral("长短信分段已并入主记录 #%1；本行仍保留用于短信去重和审计，"
                                                    "不再作为独立忽略事项展示。")
                                         .arg(primaryRow);
                }
            }
        };
        const std::optional<QString> failure = co_await whileAlive(commitTasksAfterSave(change));
        if (failure)
            throw DeliveryTaskSaveError(*failure);
        AuditEvent event = makeAuditEvent(AuditEventKind::deliveryMultipartMessagesJoined, AuditOutcome::succeeded);
        event.taskID = primaryID;
        event.messageRowID = primaryRow;
        event.caseNumber = assembly.caseNumber;
        event.matchCount = int(partTasks.size());
        co_await whileAlive(appendAudit(event));
    }
    // A merged part no longer stands on its own, so the selection moves to the primary; the
    // returned ID tells loadMessageBody where to put the text.
    if (primaryID != openedTaskID) {
        m_selectedTaskID = primaryID;
        publish();
    }
    co_return primaryID;
}
