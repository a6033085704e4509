#pragma once

#include <QCoreApplication>
#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace UntilStoppedDetail {

// Shared by the work, which always runs to its end, and the coroutine that may stop waiting for it.
template<typename T>
struct Race {
    std::optional<T> result {};
    std::exception_ptr failure {};
    bool ended = false;
    // The waiting coroutine while it waits: whichever comes first, the end or the stop, takes and resumes it.
    std::coroutine_handle<> waiter {};

    void wake()
    {
        if (const std::coroutine_handle<> handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

template<typename T>
struct Wait {
    std::shared_ptr<Race<T>> race;

    bool await_ready() const noexcept { return race->ended; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { race->waiter = handle; }
    void await_resume() const noexcept {}
};

// Takes the work over to its end and hands its outcome to the race, whoever still waits for it then.
template<typename T>
QCoro::Task<> finish(std::shared_ptr<Race<T>> race, QCoro::Task<T> work)
{
    try {
        T value = co_await std::move(work);
        race->result.emplace(std::move(value));
    } catch (...) {
        race->failure = std::current_exception();
    }
    race->ended = true;
    race->wake();
}

} // namespace UntilStoppedDetail

// Awaits work that may not end for a long time (a read of a file on a mount that stopped answering) only
// until a stop is asked for: then it gives nothing, on the event loop's next turn, never from inside the
// stop request. The work is not cancelled; it goes on by itself, holding nothing of the caller, and what it
// gives or throws when it ends is dropped. Otherwise it gives the work's result or rethrows its failure.
// Main thread; the stop may be asked for on any thread.
template<typename T>
QCoro::Task<std::optional<T>> untilStopped(QCoro::Task<T> work, std::stop_token stopToken)
{
    const auto race = std::make_shared<UntilStoppedDetail::Race<T>>();
    // The work keeps itself alive until it ends; its task object may go now.
    static_cast<void>(UntilStoppedDetail::finish(race, std::move(work)));
    if (!race->ended) {
        const std::stop_callback onStop(stopToken, [race] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [race] { race->wake(); }, Qt::QueuedConnection);
        });
        // Named, not a temporary: GCC 12 destroys a temporary that holds a shared pointer inside a co_await
        // expression twice.
        const UntilStoppedDetail::Wait<T> waiting{race};
        co_await waiting;
    }
    if (!race->ended)
        co_return std::nullopt;
    if (race->failure)
        std::rethrow_exception(race->failure);
    co_return std::move(race->result);
}
