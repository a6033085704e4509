/*
 * Suspends each account prompt until the answered signal, so that one answer ends all the prompts
 * waiting at that moment.
 */
#include "PendingAccountPrompt.h"

#include <QCoroSignal>

QCoro::Task<std::optional<CalDAVAccount>> PendingAccountPrompt::promptForAccount(CalDAVAccount)
{
    ++m_promptCount;
    ++m_openCount;
    co_await qCoro(this, &PendingAccountPrompt::answered);
    --m_openCount;
    const std::optional<CalDAVAccount> account = m_answer; // co_return would move from the member
    co_return account;
}

void PendingAccountPrompt::answer(std::optional<CalDAVAccount> account)
{
    // Stored before the signal, because the resumed prompts read it.
    m_answer = std::move(account);
    Q_EMIT answered();
}
