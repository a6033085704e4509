#include "MainThreadCallQueue.h"

QCoro::Task<MainThreadCallQueue::Turn> MainThreadCallQueue::take()
{
    const quint64 ticket = m_nextTicket++;
    while (ticket != m_serving)
        co_await m_waiters.wait();
    co_return Turn(this);
}

void MainThreadCallQueue::release()
{
    ++m_serving;
    // The next caller resumes from the event loop, not inside the call that is just ending.
    m_waiters.wakeAll();
}
