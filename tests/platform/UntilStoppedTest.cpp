#include "platform/core/ConcurrentRun.h"
#include "platform/core/ServiceError.h"
#include "platform/core/UntilStopped.h"

#include "common/AwaitTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <latch>
#include <memory>

namespace {

class HeldWorkError final : public ServiceError
{
public:
    HeldWorkError() : ServiceError(QStringLiteral("读取失败")) {}
    void raise() const override { throw *this; }
    HeldWorkError *clone() const override { return new HeldWorkError(*this); }
};

// Work on a pool thread that does not return until the test lets it, as a read of a file on a mount that
// stopped answering; it returns `value`, or throws when `fails`.
struct HeldWork {
    std::shared_ptr<std::latch> released = std::make_shared<std::latch>(1);
    std::shared_ptr<std::atomic<bool>> returned = std::make_shared<std::atomic<bool>>(false);

    QCoro::Task<QString> start(QString value, bool fails = false) const
    {
        return runConcurrently([released = released, returned = returned, value, fails] {
            released->wait();
            *returned = true;
            if (fails)
                throw HeldWorkError();
            return value;
        });
    }
};

bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(UntilStoppedTest, GivesTheResultOfWorkThatEndsFirst)
{
    HeldWork work;
    std::stop_source stop;
    QCoro::Task<std::optional<QString>> waiting = untilStopped(work.start(QStringLiteral("行")), stop.get_token());
    work.released->count_down();
    EXPECT_EQ(awaitTask(std::move(waiting)), QStringLiteral("行"));
    stop.request_stop();
}

TEST(UntilStoppedTest, RethrowsTheFailureOfWorkThatEndsFirst)
{
    HeldWork work;
    QCoro::Task<std::optional<QString>> waiting = untilStopped(work.start({}, true), std::stop_source().get_token());
    work.released->count_down();
    EXPECT_THROW(awaitTask(std::move(waiting)), HeldWorkError);
}

// The stop ends the wait while the work is still held; the work, let go later, returns to nobody, and
// a failure it throws then goes nowhere either.
TEST(UntilStoppedTest, AStopEndsTheWaitAtOnceAndTheWorkEndingLaterIsDropped)
{
    for (const bool fails : {false, true}) {
        HeldWork work;
        std::stop_source stop;
        QCoro::Task<std::optional<QString>> waiting = untilStopped(work.start(QStringLiteral("行"), fails), stop.get_token());
        EXPECT_FALSE(waiting.isReady());
        stop.request_stop();
        EXPECT_FALSE(waiting.isReady()) << "resumed inside the stop request";
        EXPECT_EQ(awaitTask(std::move(waiting)), std::nullopt);
        EXPECT_FALSE(*work.returned);

        work.released->count_down();
        EXPECT_TRUE(waitUntil([&] { return work.returned->load(); }));
        // The work's own coroutines end on the event loop's later turns.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

TEST(UntilStoppedTest, AStopAskedForBeforeTheWaitEndsItToo)
{
    HeldWork work;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(awaitTask(untilStopped(work.start(QStringLiteral("行")), stop.get_token())), std::nullopt);
    work.released->count_down();
    EXPECT_TRUE(waitUntil([&] { return work.returned->load(); }));
    QCoreApplication::processEvents();
}

} // namespace
