#include "MainThreadCallQueue.h"

#include <QCoroSignal>
#include <QTimer>

QCoro::Task<MainThreadCallQueue::Turn> MainThreadCallQueue::take()
{
    const quint64 ticket = m_nextTicket++;
    while (ticket != m_serving)
        co_await qCoro(this, &MainThreadCallQueue::released);
    co_return Turn(this);
}

void MainThreadCallQueue::release()
{
    ++m_serving;
    // The next caller resumes from the event loop, not inside the call that is just ending.
    QTimer::singleShot(0, this, [this] { Q_EMIT released(); });
}
