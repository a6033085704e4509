#include "PoolWork.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex counting;
std::condition_variable allReturned;
int runningCount = 0;
std::atomic<bool> stopping = false;

// A mount that stopped answering holds a thread for the one read of each file on it that has not returned
// (see FileLane); a two-core machine would have no thread left for anything else.
constexpr int fewestConcurrentThreads = 4;

} // namespace

PoolWork::Ticket::Ticket()
{
    const std::lock_guard lock(counting);
    ++runningCount;
}

PoolWork::Ticket::~Ticket()
{
    if (!m_counted)
        return;
    const std::lock_guard lock(counting);
    if (--runningCount == 0)
        allReturned.notify_all();
}

QThreadPool *PoolWork::concurrentPool()
{
    // Never freed: a thread still held by a mount at exit must not be waited for.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(std::max(QThread::idealThreadCount(), fewestConcurrentThreads));
        return made;
    }();
    return pool;
}

void PoolWork::waitForAll()
{
    {
        std::unique_lock lock(counting);
        allReturned.wait(lock, [] { return runningCount == 0; });
    }
    // Work handed to the shared pool directly, not through runOnPool.
    QThreadPool::globalInstance()->waitForDone();
}

void PoolWork::requestStop()
{
    stopping = true;
}

bool PoolWork::stopRequested()
{
    return stopping;
}
