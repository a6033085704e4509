#include "PoolWork.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex counting;
std::condition_variable allReturned;
int runningCount = 0;
std::atomic<bool> stopping = false;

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
