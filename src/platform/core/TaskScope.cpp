#include "TaskScope.h"

void TaskScopeState::leave()
{
    if (--pending == 0)
        drainWaiters.wakeAll();
}

TaskScope::TaskScope() : m_state(std::make_shared<State>()) {}

TaskScope::~TaskScope()
{
    m_state->ownerAlive = false;
}

void TaskScope::start(QCoro::Task<> task)
{
    // The owning coroutine keeps itself alive until the work ends; the task object may go now.
    static_cast<void>(own(m_state, std::move(task)));
}

QCoro::Task<> TaskScope::drained() const
{
    const std::shared_ptr<State> state = m_state;
    while (state->pending > 0)
        co_await state->drainWaiters.wait();
}

QCoro::Task<> TaskScope::own(std::shared_ptr<State> state, QCoro::Task<> task)
{
    const Pending pending(state);
    try {
        co_await std::move(task);
    } catch (...) {
        // Owned work publishes its own outcome; what still arrives here (the owner gone) ends with it.
    }
}
