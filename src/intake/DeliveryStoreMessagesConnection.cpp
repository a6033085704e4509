#include "store/DeliveryStore.h"

#include "intake/CourtMessageDataSource.h"
#include "intake/MessagesDataSourceError.h"
#include "store/ErrorDescription.h"

QCoro::Task<> DeliveryStore::checkMessagesConnection()
{
    m_messagesConnectionState = ServiceConnectionState::checking();
    publish();

    std::optional<MessagesAccess> access;
    ServiceConnectionState failure;
    try {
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
