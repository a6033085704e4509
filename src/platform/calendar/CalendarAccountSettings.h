#pragma once

#include "platform/calendar/CalDAVAccount.h"
#include "platform/calendar/CalendarAuthorizationStatus.h"

#include <QCoroTask>
#include <QSettings>

#include <optional>

// The remembered account (server and name, never the password) and the authorisation it reached. Every
// change is written and flushed off the window's thread (SettingsWriter); the reads see it once its task
// has ended, so a caller awaits the change before its next step.
class CalendarAccountSettings
{
public:
    explicit CalendarAccountSettings(const QSettings &settings);

    CalendarAuthorizationStatus authorizationStatus() const;
    // The server and account name; the password stays empty.
    std::optional<CalDAVAccount> account() const;

    QCoro::Task<> rememberAccount(const CalDAVAccount &account, CalendarAuthorizationStatus status) const;
    QCoro::Task<> rememberDeclined() const;
    QCoro::Task<> forgetDeclined() const;
    // Forgets the server, the account name, the authorisation and a refusal.
    QCoro::Task<> forgetAccount() const;
    // The credentials stopped working: access must be asked for again.
    QCoro::Task<> forgetAuthorization() const;

private:
    const QSettings &m_settings;
};
