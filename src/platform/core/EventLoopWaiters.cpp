#include "EventLoopWaiters.h"

#include <utility>

void EventLoopWaiters::wakeAll()
{
    if (m_waiting.empty())
        return;
    QMetaObject::invokeMethod(
        this,
        [woken = std::exchange(m_waiting, {})] {
            // A resumed waiter may end this object; the others are resumed from the copy.
            const std::vector<std::coroutine_handle<>> waiters = woken;
            for (const std::coroutine_handle<> waiter : waiters)
                waiter.resume();
        },
        Qt::QueuedConnection);
}
