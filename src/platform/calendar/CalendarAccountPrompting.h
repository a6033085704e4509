#pragma once

#include "platform/calendar/CalDAVAccount.h"

#include <QCoroTask>

#include <optional>

class QWidget;

// Asks the user for the calendar account. No value means the user declined access.
class CalendarAccountPrompting
{
public:
    virtual ~CalendarAccountPrompting() = default;
    // `suggested` carries the server and account name remembered from an earlier sign-in, never a password.
    virtual QCoro::Task<std::optional<CalDAVAccount>> promptForAccount(CalDAVAccount suggested) = 0;
    // The window the next prompt opens over; prompts that show no window ignore it.
    virtual void setParentWindow(QWidget *) {}
};
