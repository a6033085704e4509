#include "DialogCalendarAccountPrompt.h"

#include "platform/calendar/CalendarAccountDialog.h"

#include <QCoroSignal>

#include <memory>

DialogCalendarAccountPrompt::DialogCalendarAccountPrompt(QWidget *parent)
    : m_parent(parent)
{
}

QCoro::Task<std::optional<CalDAVAccount>> DialogCalendarAccountPrompt::promptForAccount(CalDAVAccount suggested)
{
    auto dialog = std::make_unique<CalendarAccountDialog>(suggested, m_parent.data());
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->account();
}
