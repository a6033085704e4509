#include "store/DeliveryStore.h"

QCoro::Task<> DeliveryStore::reconnectCalendarAccount(QWidget *)
{
    co_await requestCalendarAccess();
}

QCoro::Task<> DeliveryStore::recheckCalendarAccount()
{
    refreshCalendarConnectionState();
    co_return;
}

QCoro::Task<> DeliveryStore::signOutCalendarAccount()
{
    refreshCalendarConnectionState();
    co_return;
}

std::optional<QUrl> DeliveryStore::calendarAccountServerURL() const
{
    return std::nullopt;
}
