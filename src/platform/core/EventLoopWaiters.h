#pragma once

#include <QObject>

#include <coroutine>
#include <vector>

// Coroutines waiting for a change: wakeAll() resumes each waiter of that moment once, from the event loop,
// never inside the caller. A waiter checks its condition again after it wakes. (A coroutine awaiting a
// queued signal can be reached by a second emission after it has gone on; these wake-ups cannot.)
class EventLoopWaiters final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    class Awaiter
    {
    public:
        explicit Awaiter(EventLoopWaiters &waiters) : m_waiters(waiters) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { m_waiters.m_waiting.push_back(waiter); }
        void await_resume() const noexcept {}

    private:
        EventLoopWaiters &m_waiters;
    };

    Awaiter wait() { return Awaiter(*this); }
    void wakeAll();

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};
