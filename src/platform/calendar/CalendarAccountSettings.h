#pragma once

#include "platform/calendar/CalDAVAccount.h"
#include "platform/calendar/CalendarAuthorizationStatus.h"

#include <QSettings>

#include <optional>

// The remembered account (server and name, never the password) and the authorisation it reached.
class CalendarAccountSettings
{
public:
    explicit CalendarAccountSettings(QSettings &settings);

    CalendarAuthorizationStatus authorizationStatus() const;
    // The server and account name; the password stays empty.
    std::optional<CalDAVAccount> account() const;

    void rememberAccount(const CalDAVAccount &account, CalendarAuthorizationStatus status);
    void rememberDeclined();
    void forgetDeclined();
    // Forgets the server, the account name, the authorisation and a refusal.
    void forgetAccount();
    // The credentials stopped working: access must be asked for again.
    void forgetAuthorization();

private:
    QSettings &m_settings;
};
