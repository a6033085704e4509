/*
 * Reads the calendar permission and, when it is still undecided, asks for it once. A request
 * publishes a checking state, waits for the answer, turns the answer or the error into a reading
 * and applies it, which publishes again.
 */
#include "store/DeliveryStore.h"

#include "hearing/CalendarConnectionReading.h"
#include "hearing/CalendarPermissionServicing.h"
#include "platform/calendar/CalendarStoreError.h"
#include "store/ErrorDescription.h"

CalendarAuthorizationStatus DeliveryStore::calendarAuthorizationStatus() const
{
    return m_services.calendarPermissionService ? m_services.calendarPermissionService->authorizationStatus()
                                                : CalendarAuthorizationStatus::notDetermined;
}

QCoro::Task<> DeliveryStore::requestCalendarAccess()
{
    const CalendarAuthorizationStatus status = calendarAuthorizationStatus();
    // A status already decided is not asked again; it only refreshes the published state, as does
    // a missing service.
    if (status != CalendarAuthorizationStatus::notDetermined || !m_services.calendarPermissionService) {
        refreshCalendarConnectionState();
        co_return;
    }
    // The write flag keeps its value while the prompt is open.
    m_calendarConnectionState = ServiceConnectionState::checking();
    publish();

    // This local share keeps the service alive while the coroutine is suspended.
    const std::shared_ptr<CalendarPermissionServicing> permission = m_services.calendarPermissionService;
    std::optional<bool> granted;
    bool passwordRejected = false;
    QString failure;
    try {
        granted = co_await whileAlive(permission->requestAccess());
    } catch (const CalendarStoreError &error) {
        passwordRejected = error.errorCase() == CalendarStoreError::Case::credentialsRejected;
        failure = error.message();
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
    }
    // A refusal still fills granted, with false, and goes through afterRequest. It stays empty
    // only when the request threw.
    const CalendarConnectionReading reading = passwordRejected ? CalendarConnectionReading::afterRejectedPassword()
                                              : granted        ? CalendarConnectionReading::afterRequest(*granted)
                                                               : CalendarConnectionReading::afterFailedRequest(failure);
    applyCalendarConnectionReading(reading);
}
