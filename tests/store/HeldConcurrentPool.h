#pragma once

#include "platform/core/PoolWork.h"

#include <QThreadPool>

#include <latch>

// Every thread of the program's concurrent pool held until released or the scope ends, so the reads started on it
// wait: a test can then act while they are surely still under way.
class HeldConcurrentPool
{
public:
    HeldConcurrentPool()
    {
        for (int thread = 0; thread < m_threadCount; ++thread) {
            PoolWork::concurrentPool()->start([this] {
                m_release.wait();
                m_finished.count_down();
            });
        }
    }
    // Waits for every holder to have let go: none may outlive the latches it waits on.
    ~HeldConcurrentPool()
    {
        release();
        m_finished.wait();
    }
    HeldConcurrentPool(const HeldConcurrentPool &) = delete;
    HeldConcurrentPool &operator=(const HeldConcurrentPool &) = delete;

    void release()
    {
        if (!m_released)
            m_release.count_down();
        m_released = true;
    }

private:
    const int m_threadCount = PoolWork::concurrentPool()->maxThreadCount();
    std::latch m_release {1};
    std::latch m_finished {m_threadCount};
    bool m_released = false;
};
