#pragma once

#include "platform/calendar/CalendarAccountPrompting.h"

#include <QList>

// Answers the access prompt in code: the account given, or a refusal when there is none.
class FakeAccountPrompt final : public CalendarAccountPrompting
{
public:
    explicit FakeAccountPrompt(std::optional<CalDAVAccount> answer) : m_answer(std::move(answer)) {}

    QCoro::Task<std::optional<CalDAVAccount>> promptForAccount(CalDAVAccount suggested) override
    {
        m_suggestions.append(suggested);
        const std::optional<CalDAVAccount> answer = m_answer; // co_return would move from the member
        co_return answer;
    }

    void setAnswer(std::optional<CalDAVAccount> answer) { m_answer = std::move(answer); }
    // What each prompt was pre-filled with, one entry per prompt shown.
    QList<CalDAVAccount> suggestions() const { return m_suggestions; }

private:
    std::optional<CalDAVAccount> m_answer;
    QList<CalDAVAccount> m_suggestions;
};
