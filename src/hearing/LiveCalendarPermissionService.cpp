/*
 * Forwards permission and account requests to a shared CalDAV event store and keeps no state of
 * its own besides that pointer. The queries answer directly, while the requests are coroutines
 * that wait for the store.
 */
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
    // The local copy lives in the coroutine frame, so the store outlives the wait even if this
    // service is destroyed meanwhile. The other coroutines here hold it for the same reason.
    const std::shared_ptr<CalDAVEventStore> store = m_eventStore;
    co_return co_await store->requestFullAccessToEvents();
}

QCoro::Task<bool> LiveCalendarPermissionService::reconnect(QWidget *parent)
{
    const std::shared_ptr<CalDAVEventStore> store = m_eventStore;
    // Set before reconnect() is called, so the store already has the parent widget when the
    // reconnection begins.
    store->setPromptParent(parent);
    co_return co_await store->reconnect();
}

QCoro::Task<CalendarAuthorizationStatus> LiveCalendarPermissionService::recheck()
{
    const std::shared_ptr<CalDAVEventStore> store = m_eventStore;
    co_return co_await store->recheck();
}

QCoro::Task<> LiveCalendarPermissionService::signOut()
{
    const std::shared_ptr<CalDAVEventStore> store = m_eventStore;
    co_await store->signOut();
}

std::optional<QUrl> LiveCalendarPermissionService::accountServerURL() const
{
    return m_eventStore->accountServerURL();
}
