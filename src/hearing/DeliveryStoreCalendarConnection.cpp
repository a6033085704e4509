/*
 * Turns the calendar permission into the connection state the store publishes. A refresh reads the
 * current status and maps it to a reading, which is then applied and announced.
 */
#include "store/DeliveryStore.h"

#include "hearing/CalendarConnectionReading.h"
#include "hearing/CalendarPermissionServicing.h"

void DeliveryStore::refreshCalendarConnectionState()
{
    // Without a permission service nothing can be asked, which reads as not determined.
    const CalendarAuthorizationStatus status = m_services.calendarPermissionService
                                                   ? m_services.calendarPermissionService->authorizationStatus()
                                                   : CalendarAuthorizationStatus::notDetermined;
    const CalendarConnectionReading reading = CalendarConnectionReading::forStatus(status);
    applyCalendarConnectionReading(reading);
}

void DeliveryStore::applyCalendarConnectionReading(const CalendarConnectionReading &reading)
{
    // The flag and the state come from one reading and change before publishing, so observers get
    // a matching pair.
    m_settings.calendarWriteEnabled = reading.calendarWriteEnabled;
    m_calendarConnectionState = reading.state;
    publish();
}
