#include "platform/core/ConcurrentRun.h"
#include "platform/core/FileLane.h"

#include "common/AwaitTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(FileLaneTest, OneReadOfAFileAtATimeAndAWaiterTakesTheLaneOnceTheReadLetsItGoOnItsThread)
{
    const QString path = QStringLiteral("/lane/chat.db");
    FileLane::Held reading = FileLane::tryTake(path);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->path(), path);
    EXPECT_FALSE(FileLane::tryTake(path));
    EXPECT_TRUE(FileLane::tryTake(QStringLiteral("/lane/sms.db"))) << "another file has a lane of its own";
    const FileLane::Held first = FileLane::tryTake({});
    EXPECT_TRUE(first && FileLane::tryTake({})) << "no file, no lane to wait for";

    QCoro::Task<FileLane::Held> waiting = FileLane::take(path);
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting.isReady());
    // The read returns on its pool thread and lets the lane go there.
    awaitTask(runConcurrently([held = std::exchange(reading, nullptr)]() mutable { held.reset(); }));
    const FileLane::Held taken = awaitTask(std::move(waiting));
    ASSERT_TRUE(taken);
    EXPECT_FALSE(FileLane::tryTake(path)) << "the waiter holds the lane now";
}

// A wait for the free lane holds no thread and takes nothing: the lane is free for the next reader. Nor does
// asking which read holds the lane hold it.
TEST(FileLaneTest, AWaitForTheFreeLaneEndsOnceTheReadLetsItGoAndTakesNothing)
{
    const QString path = QStringLiteral("/lane/free.db");
    FileLane::Held reading = FileLane::tryTake(path);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(FileLane::isFree(path));
    EXPECT_TRUE(FileLane::isFree(QStringLiteral("/lane/other.db")));
    const std::weak_ptr<const FileLane::Pass> holder = FileLane::holder(path);
    EXPECT_EQ(holder.lock(), reading);
    EXPECT_TRUE(FileLane::holder(QStringLiteral("/lane/other.db")).expired());

    QCoro::Task<> waiting = FileLane::untilFree(path);
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting.isReady());
    awaitTask(runConcurrently([held = std::exchange(reading, nullptr)]() mutable { held.reset(); }));
    awaitTask(std::move(waiting));
    EXPECT_TRUE(FileLane::isFree(path));
    EXPECT_TRUE(holder.expired());
    EXPECT_TRUE(FileLane::tryTake(path));
}

} // namespace
