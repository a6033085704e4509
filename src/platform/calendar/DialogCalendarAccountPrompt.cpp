#include "DialogCalendarAccountPrompt.h"

#include "platform/calendar/CalendarAccountDialog.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>

DialogCalendarAccountPrompt::DialogCalendarAccountPrompt(QWidget *parent)
    : m_parent(parent)
{
}

QCoro::Task<std::optional<CalDAVAccount>> DialogCalendarAccountPrompt::promptForAccount(CalDAVAccount suggested)
{
    // The dialog has one owner, Qt: it deletes itself on close, or goes with its parent window. Either way
    // the answer is given once, and a dialog that went without one counts as a refusal.
    auto answer = std::make_shared<QPromise<std::optional<CalDAVAccount>>>();
    answer->start();
    const auto settle = [answer](std::optional<CalDAVAccount> account) {
        if (answer->future().isFinished())
            return;
        answer->addResult(std::move(account));
        answer->finish();
    };
    auto *dialog = new CalendarAccountDialog(suggested, m_parent.data());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, settle](int result) {
        settle(result == QDialog::Accepted ? std::optional(dialog->account()) : std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(std::nullopt); });
    QFuture<std::optional<CalDAVAccount>> answered = answer->future();
    dialog->open();
    co_return co_await answered;
}
