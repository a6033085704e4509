/*
 * Declares the permission service that backs its interface with a CalDAV event store, which it
 * shares with whoever created it.
 */
#pragma once

#include "hearing/CalendarPermissionServicing.h"

#include <memory>

// A forward declaration is enough here, because the header only holds and passes a shared_ptr to
// the store.
class CalDAVEventStore;

// Asks for access through its own event store, separate from the calendar service's.
class LiveCalendarPermissionService final : public CalendarPermissionServicing
{
public:
    explicit LiveCalendarPermissionService(std::shared_ptr<CalDAVEventStore> eventStore);

    CalendarAuthorizationStatus authorizationStatus() const override;
    QCoro::Task<bool> requestAccess() override;
    QCoro::Task<bool> reconnect(QWidget *parent) override;
    QCoro::Task<CalendarAuthorizationStatus> recheck() override;
    QCoro::Task<> signOut() override;
    std::optional<QUrl> accountServerURL() const override;

    // Hands out the same store, not a copy, so what a caller changes on it also affects this
    // service.
    std::shared_ptr<CalDAVEventStore> eventStore() const { return m_eventStore; }

private:
    std::shared_ptr<CalDAVEventStore> m_eventStore;
};
