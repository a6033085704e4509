#include "store/DeliveryStore.h"

#include "intake/CourtMessageDataSource.h"
#include "intake/MessagesDataSourceError.h"
#include "store/ErrorDescription.h"

ServiceConnectionState DeliveryStore::messagesConnectionState() const
{
    if (m_refusedMessagesChoice
        && messagesChoiceRefusal(m_refusedMessagesChoice->path) == m_refusedMessagesChoice->refusal)
        return ServiceConnectionState::failed(m_refusedMessagesChoice->refusal);
    // Whatever was checked before, the file has not answered while a read a stop let go is blocked in it; a
    // check waiting for that read shows as checking.
    if (m_messagesConnectionState.kind != ServiceConnectionState::Kind::checking
        && isLetGoMessagesRead(messagesDatabasePath()))
        return ServiceConnectionState::failed(
            MessagesDataSourceError(MessagesDataSourceError::Case::notAnswering).message());
    return m_messagesConnectionState;
}

QCoro::Task<> DeliveryStore::checkMessagesConnection()
{
    // Asked for again, the row shows this check rather than an earlier refusal.
    m_refusedMessagesChoice.reset();
    m_messagesConnectionState = ServiceConnectionState::checking();
    publish();

    std::optional<MessagesAccess> access;
    ServiceConnectionState failure;
    try {
        // After the read of the file under way, if any: the check shows as checking meanwhile, as it does
        // while its own read waits for the file, and holds no thread.
        const FileLane::Held lane = co_await whileAlive(FileLane::take(messagesDatabasePath()));
        access = co_await whileAlive(m_services.messagesDataSource->checkAccess());
    } catch (const MessagesDataSourceError &error) {
        failure = error.errorCase() == MessagesDataSourceError::Case::permissionDenied
                      ? ServiceConnectionState::permissionRequired(error.message())
                      : ServiceConnectionState::failed(error.message());
    } catch (const std::exception &error) {
        failure = ServiceConnectionState::failed(localizedDescription(error));
    }

    if (access) {
        m_settings.messagesAccessEnabled = access->readable;
        m_messagesConnectionState = ServiceConnectionState::available(QStringLiteral("只读连接正常；未导入短信"));
    } else {
        m_settings.messagesAccessEnabled = false;
        m_messagesConnectionState = failure;
    }
    publish();
    co_await whileAlive(appendAudit(makeAuditEvent(AuditEventKind::messagesConnectionChecked,
                                        access ? AuditOutcome::succeeded : AuditOutcome::failed)));
}
