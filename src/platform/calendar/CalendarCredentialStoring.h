#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Where the account's password lives. Both operations throw CalendarStoreError when the store is unusable.
class CalendarCredentialStoring
{
public:
    virtual ~CalendarCredentialStoring() = default;
    virtual QCoro::Task<> storePassword(QString account, QString password) = 0;
    // No value when nothing is stored for the account.
    virtual QCoro::Task<std::optional<QString>> readPassword(QString account) = 0;
    // Done only once the store holds nothing for the account; nothing stored is not an error.
    virtual QCoro::Task<> removePassword(QString account) = 0;
};
