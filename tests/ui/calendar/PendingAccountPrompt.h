#pragma once

#include "platform/calendar/CalendarAccountPrompting.h"

#include <QObject>

// The account dialog as the user leaves it open: each prompt waits until the test answers.
class PendingAccountPrompt final : public QObject, public CalendarAccountPrompting
{
    Q_OBJECT

public:
    QCoro::Task<std::optional<CalDAVAccount>> promptForAccount(CalDAVAccount suggested) override;

    int promptCount() const { return m_promptCount; }
    bool isOpen() const { return m_openCount > 0; }
    // Closes every open prompt with this answer; none declines.
    void answer(std::optional<CalDAVAccount> account);

Q_SIGNALS:
    void answered();

private:
    int m_promptCount = 0;
    int m_openCount = 0;
    std::optional<CalDAVAccount> m_answer;
};
