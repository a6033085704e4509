#include "store/DeliveryStore.h"

#include "intake/CourtMessageDataSource.h"

QString DeliveryStore::messagesDatabasePath() const
{
    return {};
}

QCoro::Task<> DeliveryStore::chooseMessagesDatabase(QString)
{
    co_await checkMessagesConnection();
}
