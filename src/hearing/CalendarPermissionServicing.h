#pragma once

#include "platform/calendar/CalendarAuthorizationStatus.h"

#include <QCoroTask>
#include <QUrl>

#include <optional>

class QWidget;

// How the store learns and asks for calendar access.
class CalendarPermissionServicing
{
public:
    virtual ~CalendarPermissionServicing() = default;
    // The authorisation for events as last established; never prompts.
    virtual CalendarAuthorizationStatus authorizationStatus() const = 0;
    // Asks the user for full access to events; returns whether it was granted. Throws the platform's error.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // Forgets a refusal and asks again, over `parent` when given; returns whether full access holds.
    virtual QCoro::Task<bool> reconnect(QWidget *parent) = 0;
    // Contacts the server again; returns the authorisation it reached. Throws the platform's error.
    virtual QCoro::Task<CalendarAuthorizationStatus> recheck() = 0;
    // Forgets the account and its stored password. Throws the platform's error.
    virtual QCoro::Task<> signOut() = 0;
    // The account's server, none without an account.
    virtual std::optional<QUrl> accountServerURL() const = 0;
};
