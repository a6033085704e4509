#pragma once

#include "platform/core/ConcurrentRun.h"

#include <QThreadPool>

// One call at a time, off the main thread: the executor behind every service that must serialise its
// own work. Calls run in the order they were started.
class SerialExecutor
{
public:
    // A stack size of 0 keeps the platform's default for new threads.
    explicit SerialExecutor(uint stackBytes = 0)
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1);
        m_pool.setStackSize(stackBytes);
    }
    ~SerialExecutor() { m_pool.waitForDone(); }
    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;

    template<typename Function>
    QCoro::Task<std::invoke_result_t<Function>> run(Function function)
    {
        return runOnPool(&m_pool, std::move(function));
    }

    // Blocks until every started call has finished; for destructors and tests.
    void waitForDone() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
};
