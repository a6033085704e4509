#pragma once

#include "common/AwaitTask.h"
#include "common/TestMount.h"
#include "common/TestSupport.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// Starts the work while `mount` (a stalling one) holds every flush, checks that a flush of the work is held
// while this thread's event loop goes on turning and the work waits, then lets the flushes go and returns
// what the work gives. A work that flushed on this thread would hold the thread until the stall's limit.
template<typename T>
T awaitWithFlushesHeld(TestMount &mount, const std::function<QCoro::Task<T>()> &start)
{
    mount.stall(std::chrono::seconds(60), TestMount::Holding::flushes);
    QCoro::Task<T> working = start();
    EXPECT_TRUE(turnEventLoopUntil([&] { return mount.isHoldingACall() || working.isReady(); }));
    EXPECT_TRUE(mount.isHoldingACall()) << "no flush of the work was held while it ran";
    EXPECT_FALSE(working.isReady()) << "the work ended while its flush was held";
    EXPECT_TRUE(queuedCallRuns());
    EXPECT_TRUE(mount.isHoldingACall()) << "the flush went on before the test let it go";
    EXPECT_FALSE(working.isReady());
    mount.release();
    return awaitTask(std::move(working));
}
