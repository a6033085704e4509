#pragma once

#include "platform/core/EventLoopWaiters.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Shared by a scope and every coroutine of its owner: whether the owner lives and how much of its work runs.
class TaskScopeState final
{
public:
    bool ownerAlive = true;
    int pending = 0;
    // Once nothing is pending, wakes those waiting for it on a later turn, after the work that ended has
    // returned (and may have started more).
    void leave();
    EventLoopWaiters drainWaiters;
};

// Every coroutine has an owner, and it runs only while that owner lives.
//
// The rule, for every long-lived object that runs coroutines (the store, a screen, a window):
// - it holds one TaskScope, as its last member, so the scope ends before anything else of the owner goes;
// - its coroutines await through `bound(…)` (the store's, every one of their awaits; a screen may check a
//   QPointer instead): when the awaited work ends after the owner is gone, the coroutine does not come back
//   into it but unwinds with `OwnerGone`, which no `catch` of a std::exception stops (a scope guard in
//   such a coroutine checks `lifetime()` before it touches the owner);
// - work it starts and does not await itself goes to `start(…)`; a task is never dropped (QCoro's task type
//   is [[nodiscard]] throughout the project);
// - a service whose coroutines come back into it after an await (a downloader, a fetcher, a calendar
//   service, an updater) is such an owner too, although its callers await it: its caller's own scope
//   cannot stop the service's coroutine, which resumes first; the replies of a network manager it owns
//   are aborted when it goes (AbortingNetworkDeleter), so its coroutines end instead of waiting for ever;
// - `drained()` ends once none of the owner's coroutines waits any more: tests wait for the work they
//   started by it, and nothing is left to resume into an owner they destroy.
class TaskScope
{
public:
    // Thrown into a coroutine whose owner is gone; deliberately not a std::exception.
    struct OwnerGone {};

    using State = TaskScopeState;
    using Lifetime = std::shared_ptr<const State>;

    TaskScope();
    ~TaskScope();
    TaskScope(const TaskScope &) = delete;
    TaskScope &operator=(const TaskScope &) = delete;

    // Awaits `awaitable` (a task, a task held by the caller, or a future), then resumes the caller only
    // while the owner lives; throws OwnerGone otherwise.
    template<typename Awaitable>
    auto bound(Awaitable &&awaitable)
    {
        using Result = typename AwaitResult<std::remove_cvref_t<Awaitable>>::type;
        return boundTo<Result, Awaitable>(m_state, std::forward<Awaitable>(awaitable));
    }

    // Takes over work the owner does not await; its failures end with it.
    void start(QCoro::Task<> task);
    template<typename T>
    void start(QCoro::Task<T> task)
    {
        start(discardingResult(std::move(task)));
    }

    // True while the owner lives; for scope guards and callbacks that outlast a suspension.
    Lifetime lifetime() const { return m_state; }
    bool isDrained() const { return m_state->pending == 0; }
    // Ends once no work of the owner is pending (at once when none is).
    QCoro::Task<> drained() const;

private:
    template<typename T>
    struct AwaitResult;
    template<typename T>
    struct AwaitResult<QCoro::Task<T>> {
        using type = T;
    };
    template<typename T>
    struct AwaitResult<QFuture<T>> {
        using type = T;
    };

    // Counts the work as pending for as long as it runs, even when it ends by an exception.
    class Pending
    {
    public:
        explicit Pending(std::shared_ptr<State> state) : m_state(std::move(state)) { ++m_state->pending; }
        ~Pending() { m_state->leave(); }
        Pending(const Pending &) = delete;
        Pending &operator=(const Pending &) = delete;

    private:
        std::shared_ptr<State> m_state;
    };

    // `Awaitable` is a reference for a task the caller holds (its frame outlives this one), else a value.
    // A failure of the awaited work reaches the caller only while the owner lives, like a result: the
    // caller's handler would touch the owner too.
    template<typename Result, typename Awaitable>
    static QCoro::Task<Result> boundTo(std::shared_ptr<State> state, Awaitable awaitable)
    {
        const Pending pending(state);
        std::exception_ptr failure;
        if constexpr (std::is_void_v<Result>) {
            try {
                co_await std::forward<Awaitable>(awaitable);
            } catch (...) {
                failure = std::current_exception();
            }
            rethrowForCaller(*state, failure);
        } else {
            std::optional<Result> result;
            try {
                Result value = co_await std::forward<Awaitable>(awaitable);
                result.emplace(std::move(value));
            } catch (...) {
                failure = std::current_exception();
            }
            rethrowForCaller(*state, failure);
            co_return std::move(*result);
        }
    }

    // What reaches the caller once the awaited work has ended: that the owner is gone, else the work's failure.
    static void rethrowForCaller(const State &state, const std::exception_ptr &failure)
    {
        if (!state.ownerAlive)
            throw OwnerGone{};
        if (failure)
            std::rethrow_exception(failure);
    }

    template<typename T>
    static QCoro::Task<> discardingResult(QCoro::Task<T> task)
    {
        co_await std::move(task);
    }
    static QCoro::Task<> own(std::shared_ptr<State> state, QCoro::Task<> task);

    std::shared_ptr<State> m_state;
};
