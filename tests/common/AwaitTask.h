#pragma once

#include "platform/core/TaskScope.h"

#include <QCoroTask>

#include <exception>
#include <optional>

// Drives a task to its end from a test and rethrows what it threw. QCoro's own waitFor never
// returns when the task throws, so the error is caught inside the coroutine first.
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    auto run = [](QCoro::Task<T> awaited, std::exception_ptr *thrown) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await awaited;
        } catch (...) {
            *thrown = std::current_exception();
        }
        co_return std::nullopt;
    };
    std::optional<T> result = QCoro::waitFor(run(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    auto run = [](QCoro::Task<> awaited, std::exception_ptr *thrown) -> QCoro::Task<bool> {
        try {
            co_await awaited;
        } catch (...) {
            *thrown = std::current_exception();
        }
        co_return true;
    };
    QCoro::waitFor(run(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}

// Whether a task ended because its owner was gone rather than with a result or an error of its own.
template<typename T>
QCoro::Task<bool> endsWithOwnerGone(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const TaskScope::OwnerGone &) {
        co_return true;
    } catch (...) {
    }
    co_return false;
}
