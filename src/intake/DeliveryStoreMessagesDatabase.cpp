#include "store/DeliveryStore.h"

#include "intake/IntegerDatedPages.h"
#include "intake/MessagesDataSourceError.h"
#include "intake/MessagesDatabaseLocation.h"
#include "intake/MessagesDatabaseSwitch.h"
#include "intake/MessagesDatabaseSwitchPlanner.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/MessagesSyncCursorPersisting.h"
#include "store/ErrorDescription.h"

#include <QFileInfo>
#include <QSettings>

namespace {

ServiceConnectionState connectionFailure(const MessagesDataSourceError &error)
{
    return error.errorCase() == MessagesDataSourceError::Case::permissionDenied
               ? ServiceConnectionState::permissionRequired(error.message())
               : ServiceConnectionState::failed(error.message());
}

} // namespace

QCoro::Task<std::optional<QString>> DeliveryStore::saveMessagesCursor(MessagesReadCursor cursor)
{
    if (!m_loadPersistedTasks || !m_services.messagesCursorStore)
        co_return std::nullopt;
    std::optional<QString> failure;
    try {
        co_await whileAlive(m_services.messagesCursorStore->save(cursor));
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
    }
    co_return failure;
}

bool DeliveryStore::isLetGoMessagesRead(const QString &path) const
{
    const std::shared_ptr<const FileLane::Pass> letGo = m_abandonedMessagesRead.lock();
    return letGo && letGo->path() == path;
}

MessagesDataSourceError DeliveryStore::messagesReadRefusal(const QString &path) const
{
    return MessagesDataSourceError(isLetGoMessagesRead(path) ? MessagesDataSourceError::Case::notAnswering
                                                             : MessagesDataSourceError::Case::readPending);
}

QString DeliveryStore::messagesDatabasePath() const
{
    return m_services.messagesDataSource->databasePath();
}

std::optional<QString> DeliveryStore::messagesSwitchRefusal() const
{
    // A run reads the current file across its waits; switching under it would mix two files' row IDs.
    if (m_syncState.kind == DeliverySyncState::Kind::syncing || m_isProcessingDeliveries || m_processingStop
        || isRewritingLocalTasks() || m_isPreparingLocalServices)
        return QStringLiteral("正在同步、处理或整理本地记录，完成后再更换 Messages 数据库。");
    return taskFileProtectionFailure();
}

std::optional<QString> DeliveryStore::messagesChoiceRefusal(const QString &path) const
{
    if (const std::optional<QString> refusal = messagesSwitchRefusal())
        return refusal;
    // Refused, not waited for: a switch that waits would keep the choice of another file waiting too.
    if (!FileLane::isFree(path))
        return messagesReadRefusal(path).message();
    return std::nullopt;
}

void DeliveryStore::refuseMessagesChoice(const QString &path, const QString &refusal)
{
    m_refusedMessagesChoice = RefusedMessagesChoice{.path = path, .refusal = refusal};
    publish();
    // Nothing else publishes when the read under way returns.
    own(publishOnceMessagesFileIsFree(path));
}

QCoro::Task<> DeliveryStore::publishOnceMessagesFileIsFree(QString path)
{
    if (FileLane::isFree(path))
        co_return;
    co_await whileAlive(FileLane::untilFree(path));
    publish();
}

QCoro::Task<> DeliveryStore::chooseMessagesDatabase(QString path)
{
    const QString chosen = QFileInfo(path).absoluteFilePath();
    const bool sameFile = chosen == messagesDatabasePath();
    const auto candidate = std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(chosen));
    const QString chosenFile = candidate->databasePath();
    if (const std::optional<QString> refused = messagesSwitchRefusal()) {
        refuseMessagesChoice(chosenFile, *refused);
        co_return;
    }
    if (m_messagesConnectionState.kind == ServiceConnectionState::Kind::checking)
        co_return;
    FileLane::Held lane = FileLane::tryTake(chosenFile);
    if (!lane) {
        refuseMessagesChoice(chosenFile, messagesReadRefusal(chosenFile).message());
        co_return;
    }
    m_refusedMessagesChoice.reset();
    const ServiceConnectionState connectionBeforeChoice = m_messagesConnectionState;
    m_messagesConnectionState = ServiceConnectionState::checking();
    publish();

    // A clearing during the switch's read empties the folder the switch was planned for.
    const int localDataGeneration = m_localDataGeneration;
    std::optional<ServiceConnectionState> failure;
    std::optional<MessagesDatabaseSwitch::Plan> planned;
    try {
        co_await whileAlive(candidate->checkAccess());
        if (!sameFile) {
            // A page at a time, keeping only what the plan needs of it.
            MessagesDatabaseSwitchPlanner planner(m_tasks);
            // Built in its own statement: GCC 12 destroys a capturing lambda twice inside a co_await expression.
            QCoro::Task<bool> readingPages = readIntegerDatedPages(
                *candidate, std::nullopt, [&](const QList<RawMessageRecord> &records) { planner.take(records); });
            if (co_await whileAlive(readingPages))
                planned = planner.plan(m_tasks);
            if (!planned) {
                // Only the database can order dates stored as text or real numbers, and a task that came
                // during the read may need rows that were not kept: all rows, in the database's order.
                const QList<RawMessageRecord> records =
                    co_await whileAlive(candidate->fetchMessages(std::nullopt, std::nullopt));
                planned = MessagesDatabaseSwitch::plan(m_tasks, records);
            }
        }
    } catch (const MessagesDataSourceError &error) {
        failure = connectionFailure(error);
    } catch (const std::exception &error) {
        failure = ServiceConnectionState::failed(localizedDescription(error));
    }
    lane.reset();
    const bool cleared = m_localDataGeneration != localDataGeneration;
    if (!failure && cleared)
        failure = ServiceConnectionState::failed(
            QStringLiteral("读取所选数据库期间本地记录已清除，未更换 Messages 数据库；请重新选择。"));
    if (failure) {
        // The clearing left the row unchecked: a choice or check since then has the row, not this one.
        if (!cleared || m_messagesConnectionState.kind == ServiceConnectionState::Kind::notChecked)
            m_messagesConnectionState = *failure;
        publish();
        co_return;
    }
    // Begun during the read: the file in use stays, as it was unless another check has begun meanwhile, and
    // the row says why while that lasts.
    if (const std::optional<QString> refused = messagesSwitchRefusal()) {
        if (m_messagesConnectionState.kind == ServiceConnectionState::Kind::checking)
            m_messagesConnectionState = connectionBeforeChoice;
        refuseMessagesChoice(chosenFile, *refused);
        co_return;
    }

    std::optional<MessagesReadCursor> switchedCursor;
    // From here until its last file is written no run may read: it would read under the old file's row IDs
    // what the switch moves to the new file's.
    m_isSwitchingMessagesDatabase = true;
    publish();
    if (!sameFile) {
        // One write makes the switch: the new file's cursor saved together with the switch to it. A kill
        // before that write leaves the old file in use as it was; after it, the start finishes the switch.
        const MessagesDatabaseSwitchRecord record = MessagesDatabaseSwitch::record(m_tasks, *planned, chosen);
        const MessagesReadCursor cursor = planned->cursor;
        const std::optional<MessagesReadCursor> previousCursor = m_messagesCursor;
        std::optional<QString> saveFailure;
        if (m_loadPersistedTasks && m_services.messagesCursorStore) {
            try {
                co_await whileAlive(m_services.messagesCursorStore->saveSwitch(cursor, record));
            } catch (const std::exception &error) {
                saveFailure = localizedDescription(error);
            }
        }
        if (!saveFailure) {
            const TaskListChange change = [record](QList<DeliveryTask> &tasks) {
                MessagesDatabaseSwitch::apply(tasks, record);
            };
            QCoro::Task<std::optional<QString>> committing = commitTasksAfterSave(change);
            saveFailure = co_await whileAlive(committing);
            // Undone: the earlier cursor, saved alone, ends the switch. Should that fail too, the next
            // cursor save of this run ends it, or the next start finishes it; either leaves one file's
            // row IDs and cursor. A clearing meanwhile set the data folder aside with the switch record:
            // the emptied folder gets no cursor of the old file.
            if (saveFailure && m_localDataGeneration == localDataGeneration) {
                const std::optional<MessagesReadCursor> earlier =
                    previousCursor ? previousCursor : fallbackMessagesCursor(m_tasks);
                co_await whileAlive(saveMessagesCursor(earlier.value_or(MessagesReadCursor::beforeEveryRow())));
            }
        }
        if (saveFailure) {
            m_isSwitchingMessagesDatabase = false;
            m_messagesConnectionState =
                ServiceConnectionState::failed(QStringLiteral("更换 Messages 数据库失败：") + *saveFailure);
            publish();
            co_return;
        }
        m_messagesCursor = cursor;
        switchedCursor = cursor;
    }

    QCoro::Task<> remembering = MessagesDatabaseLocation::remember(QSettings(), chosen);
    co_await whileAlive(std::move(remembering));
    m_services.messagesDataSource = candidate;
    if (switchedCursor) {
        // The switch is made; saved alone, the cursor ends its record. Should this save fail, the next one
        // ends it, or the next start finishes the switch again, to the same row IDs.
        co_await whileAlive(saveMessagesCursor(*switchedCursor));
    }
    m_isSwitchingMessagesDatabase = false;
    m_messagesConnectionState = ServiceConnectionState::notChecked();
    co_await whileAlive(checkMessagesConnection());
}

QCoro::Task<> DeliveryStore::finishMessagesDatabaseSwitch(MessagesDatabaseSwitchRecord record, MessagesReadCursor cursor)
{
    // The record is the switch: this launch works on the new file from now on, whatever of the rest fails.
    if (record.databasePath != messagesDatabasePath())
        m_services.messagesDataSource =
            std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(record.databasePath));
    m_messagesCursor = cursor;
    applyToCurrentTasks([record](QList<DeliveryTask> &tasks) { MessagesDatabaseSwitch::apply(tasks, record); });

    // Then the files in the switch's order; the record stays until they all say it, so a kill or a
    // failure on the way leaves it for the next start.
    const std::optional<QString> failure = co_await whileAlive(saveTaskList({}));
    if (failure) {
        m_syncState = DeliverySyncState::failed(QStringLiteral("本地收件箱保存失败：") + *failure);
        publish();
        co_return;
    }
    QCoro::Task<> remembering = MessagesDatabaseLocation::remember(QSettings(), record.databasePath);
    co_await whileAlive(std::move(remembering));
    co_await whileAlive(saveMessagesCursor(cursor));
}
