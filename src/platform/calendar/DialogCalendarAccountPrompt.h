#pragma once

#include "platform/calendar/CalendarAccountPrompting.h"

#include <QPointer>
#include <QWidget>

// Shows the account dialog, window-modal over `parent` when one is given.
class DialogCalendarAccountPrompt final : public CalendarAccountPrompting
{
public:
    explicit DialogCalendarAccountPrompt(QWidget *parent = nullptr);

    QCoro::Task<std::optional<CalDAVAccount>> promptForAccount(CalDAVAccount suggested) override;
    void setParentWindow(QWidget *parent) override { m_parent = parent; }

private:
    QPointer<QWidget> m_parent;
};
