#pragma once

#include "platform/core/EventLoopWaiters.h"

#include <QCoroTask>

// Lets asynchronous calls on the main thread take turns: a call holds its turn across every
// suspension until it releases it, so two calls never interleave.
class MainThreadCallQueue final
{
public:
    // Releases the turn when it goes out of scope, also when the call throws.
    class Turn
    {
    public:
        explicit Turn(MainThreadCallQueue *queue) : m_queue(queue) {}
        Turn(Turn &&other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)) {}
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn &operator=(Turn &&) = delete;
        ~Turn()
        {
            if (m_queue)
                m_queue->release();
        }

    private:
        MainThreadCallQueue *m_queue;
    };

    // Waits until no other call holds a turn; turns are handed out in the order they were asked for.
    QCoro::Task<Turn> take();

private:
    void release();

    EventLoopWaiters m_waiters;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};
