#include "store/DeliveryStore.h"

#include "hearing/CalendarConnectionReading.h"
#include "hearing/CalendarPermissionServicing.h"
#include "platform/calendar/CalendarStoreError.h"
#include "store/ErrorDescription.h"

namespace {

// How an account operation that threw reads as a connection state.
CalendarConnectionReading failedReading(const std::exception &error)
{
    const auto *calendarError = dynamic_cast<const CalendarStoreError *>(&error);
    if (calendarError && calendarError->errorCase() == CalendarStoreError::Case::credentialsRejected)
        return CalendarConnectionReading::afterRejectedPassword();
    return CalendarConnectionReading::afterFailedRequest(localizedDescription(error));
}

} // namespace

QCoro::Task<> DeliveryStore::reconnectCalendarAccount(QWidget *parent)
{
    const std::shared_ptr<CalendarPermissionServicing> permission = m_services.calendarPermissionService;
    if (!permission)
        co_return;
    m_calendarConnectionState = ServiceConnectionState::checking();
    publish();

    std::optional<bool> granted;
    std::optional<CalendarConnectionReading> failure;
    try {
        granted = co_await whileAlive(permission->reconnect(parent));
    } catch (const std::exception &error) {
        failure = failedReading(error);
    }
    const CalendarConnectionReading reading = failure ? *failure : CalendarConnectionReading::afterRequest(*granted);
    applyCalendarConnectionReading(reading);
}

QCoro::Task<> DeliveryStore::recheckCalendarAccount()
{
    const std::shared_ptr<CalendarPermissionServicing> permission = m_services.calendarPermissionService;
    if (!permission || m_calendarConnectionState.kind == ServiceConnectionState::Kind::checking)
        co_return;
    m_calendarConnectionState = ServiceConnectionState::checking();
    publish();

    std::optional<CalendarAuthorizationStatus> status;
    std::optional<CalendarConnectionReading> failure;
    try {
        status = co_await whileAlive(permission->recheck());
    } catch (const std::exception &error) {
        failure = failedReading(error);
    }
    const CalendarConnectionReading reading = failure ? *failure : CalendarConnectionReading::forStatus(*status);
    applyCalendarConnectionReading(reading);
}

QCoro::Task<> DeliveryStore::signOutCalendarAccount()
{
    const std::shared_ptr<CalendarPermissionServicing> permission = m_services.calendarPermissionService;
    if (!permission || m_calendarConnectionState.kind == ServiceConnectionState::Kind::checking)
        co_return;
    m_calendarConnectionState = ServiceConnectionState::checking();
    publish();

    std::optional<QString> failure;
    try {
        co_await whileAlive(permission->signOut());
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
    }
    refreshCalendarConnectionState();
    if (failure) {
        // The account stays as it was: its password could not be removed from the keyring.
        m_calendarConnectionState = ServiceConnectionState::failed(QStringLiteral("退出日历账户失败：") + *failure);
        publish();
    }
}

std::optional<QUrl> DeliveryStore::calendarAccountServerURL() const
{
    return m_services.calendarPermissionService ? m_services.calendarPermissionService->accountServerURL()
                                                : std::nullopt;
}
