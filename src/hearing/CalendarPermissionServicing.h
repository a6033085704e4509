#pragma once

#include "platform/calendar/CalendarAuthorizationStatus.h"

#include <QCoroTask>

// How the store learns and asks for calendar access.
class CalendarPermissionServicing
{
public:
    virtual ~CalendarPermissionServicing() = default;
    // The authorisation for events as last established; never prompts.
    virtual CalendarAuthorizationStatus authorizationStatus() const = 0;
    // Asks the user for full access to events; returns whether it was granted. Throws the platform's error.
    virtual QCoro::Task<bool> requestAccess() = 0;
};
