/*
 * Runs calls through SerialExecutor and awaits them as coroutines, checking that they never
 * overlap, that they leave the main thread, and that an error thrown inside one reaches the
 * coroutine awaiting it.
 */
#include "platform/core/SerialExecutor.h"
#include "platform/core/ServiceError.h"

#include <QCoroTask>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {
// Qt carries an exception between threads by cloning it and raising the clone, so both overrides
// must name this very type or the copy would be cut down to its base.
class ProbeError final : public ServiceError
{
public:
    ProbeError() : ServiceError(QStringLiteral("探测失败")) {}
    void raise() const override { throw *this; }
    ProbeError *clone() const override { return new ProbeError(*this); }
};
}

TEST(SerialExecutorTest, RunsOneCallAtATimeOffTheMainThread)
{
    SerialExecutor executor;
    std::atomic<int> running = 0;
    std::atomic<int> overlaps = 0;
    QThread *const mainThread = QThread::currentThread();
    std::vector<QCoro::Task<bool>> calls;
    for (int index = 0; index < 8; ++index) {
        calls.push_back(executor.run([&] {
            // The counter's previous value is zero unless another call is inside at the same
            // moment.
            if (running.fetch_add(1) != 0)
                ++overlaps;
            // The pause keeps each call inside long enough for an overlap to show.
            QThread::msleep(2);
            running.fetch_sub(1);
            return QThread::currentThread() != mainThread;
        }));
    }
    for (auto &call : calls)
        EXPECT_TRUE(QCoro::waitFor(std::move(call)));
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(SerialExecutorTest, CarriesAServiceErrorToTheAwaitingCoroutine)
{
    SerialExecutor executor;
    auto failing = [&]() -> QCoro::Task<QString> {
        try {
            co_await executor.run([] { throw ProbeError(); });
        } catch (const ServiceError &error) {
            co_return error.message();
        }
        // Reached only when no error arrived; the empty text then fails the comparison.
        co_return QString();
    };
    EXPECT_EQ(QCoro::waitFor(failing()), QStringLiteral("探测失败"));
}
