#pragma once

#include "platform/core/PoolWork.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

// Runs a function on a pool thread and resumes the awaiting coroutine on its own thread with the
// result. The function is counted as pool work until it returns (see PoolWork). The future is built in its
// own statement: GCC 12 destroys a capturing lambda twice when it stands inside a co_await expression.
template<typename Function>
QCoro::Task<std::invoke_result_t<Function>> runOnPool(QThreadPool *pool, Function function)
{
    using Result = std::invoke_result_t<Function>;
    QFuture<Result> future = QtConcurrent::run(
        pool, [function = std::move(function), ticket = PoolWork::Ticket()]() mutable { return function(); });
    if constexpr (std::is_void_v<Result>) {
        co_await future;
    } else {
        // The result is moved out, not copied: the awaiter's watcher holds the future until a later
        // event-loop turn, and a copy left in it would be freed only then, while other work runs.
        const QFuture<void> finished(future);
        co_await finished;
        co_return future.takeResult();
    }
}

// The program's concurrent executor, for blocking work that needs no ordering (database reads, indexing).
template<typename Function>
QCoro::Task<std::invoke_result_t<Function>> runConcurrently(Function function)
{
    return runOnPool(PoolWork::concurrentPool(), std::move(function));
}
