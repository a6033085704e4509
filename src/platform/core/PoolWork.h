#pragma once

#include <utility>

class QThreadPool;

// The functions runOnPool has handed to a pool and that have not returned yet, on whichever pool. A
// service running one may outlive its owner (a coroutine suspended for good still holds it, its pool with
// it), and Qt waits for its own shared pool only once the application object is gone: the end of a launch
// waits here instead, while the application object stands.
class PoolWork
{
public:
    // Counts one function from its hand-over until it has returned; a moved-from ticket counts nothing.
    class Ticket
    {
    public:
        Ticket();
        ~Ticket();
        Ticket(Ticket &&other) noexcept : m_counted(std::exchange(other.m_counted, false)) {}
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        Ticket &operator=(Ticket &&) = delete;

    private:
        bool m_counted = true;
    };

    // The program's own pool for blocking work that needs no ordering. Not Qt's shared pool: Qt's painting
    // waits on the window's thread for work it hands to that one, so a call held by a mount that stopped
    // answering must never take its threads.
    static QThreadPool *concurrentPool();

    // Blocks until every counted function has returned and Qt's shared pool is idle.
    static void waitForAll();

    // The launch is ending: work that can stop where it stands (text recognition, indexing) stops, and
    // what it had not finished is never used.
    static void requestStop();
    static bool stopRequested();
};
