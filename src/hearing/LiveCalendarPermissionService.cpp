#include "LiveCalendarPermissionService.h"

#include "platform/calendar/CalDAVEventStore.h"

LiveCalendarPermissionService::LiveCalendarPermissionService(std::shared_ptr<CalDAVEventStore> eventStore)
    : m_eventStore(std::move(eventStore))
{
}

CalendarAuthorizationStatus LiveCalendarPermissionService::authorizationStatus() const
{
    return m_eventStore->authorizationStatus();
}

QCoro::Task<bool> LiveCalendarPermissionService::requestAccess()
{
    const std::shared_ptr<CalDAVEventStore> store = m_eventStore;
    co_return co_await store->requestFullAccessToEvents();
}
