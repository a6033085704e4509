#include "platform/core/EventLoopWaiters.h"

#include <QCoroTask>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

QCoro::Task<> waitTimes(EventLoopWaiters &waiters, int times, int &wakes)
{
    for (int round = 0; round < times; ++round) {
        co_await waiters.wait();
        ++wakes;
    }
}

} // namespace

// Two wake-ups in one turn once reached a waiter that had already gone on (and freed what it waited with).
TEST(EventLoopWaitersTest, WakeUpsInOneTurnResumeEachWaiterOnceFromTheEventLoop)
{
    EventLoopWaiters waiters;
    int once = 0;
    int twice = 0;
    QCoro::Task<> finishing = waitTimes(waiters, 1, once);
    QCoro::Task<> waitingAgain = waitTimes(waiters, 2, twice);

    waiters.wakeAll();
    waiters.wakeAll();
    EXPECT_EQ(once + twice, 0) << "never inside the caller";
    QCoreApplication::processEvents();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(twice, 1) << "a wake-up before it waited again does not count";
    EXPECT_TRUE(finishing.isReady());
    EXPECT_FALSE(waitingAgain.isReady());

    waiters.wakeAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(twice, 2);
    EXPECT_TRUE(waitingAgain.isReady());
}
