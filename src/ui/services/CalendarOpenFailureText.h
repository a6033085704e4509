#pragma once

#include "platform/workspace/CalendarApplicationOpener.h"

#include <QString>

// What the calendar page's card and a task's detail both say when "打开日历应用" opened nothing: that no
// calendar application was found, or that the account's calendar may not be enabled.
QString calendarOpenFailureText(CalendarApplicationOpener::Outcome outcome, const QString &accountName);
