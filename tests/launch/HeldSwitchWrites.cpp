/*
 * Forwards loads and writes to the two wrapped stores and numbers the writes made once armed, to
 * find the one to stop at. Both kinds of cursor write share one counter, while task writes have
 * their own. A caller whose write is held stays suspended in its await.
 */
#include "HeldSwitchWrites.h"

#include <QCoroTimer>

#include <chrono>

HeldSwitchWrites::HeldSwitchWrites(std::shared_ptr<MessagesSyncCursorPersisting> cursorStore,
                                   std::shared_ptr<DeliveryTaskPersisting> taskStore, Step step,
                                   std::function<void()> held)
    : m_cursorStore(std::move(cursorStore)), m_taskStore(std::move(taskStore)), m_step(step), m_held(std::move(held))
{
}

QCoro::Task<> HeldSwitchWrites::hold()
{
    m_held();
    // Longer than any launch lives.
    co_await QCoro::sleepFor(std::chrono::hours(24));
}

QCoro::Task<std::optional<MessagesReadCursor>> HeldSwitchWrites::load()
{
    return m_cursorStore->load();
}

QCoro::Task<> HeldSwitchWrites::save(MessagesReadCursor cursor)
{
    // Before arming the number is 0, which matches no step, so start-up writes pass unheld.
    const int write = m_armed ? ++m_cursorWrites : 0;
    // Held before forwarding, so the second cursor write never reaches the store; the other steps
    // hold after theirs.
    if (write == 2 && m_step == Step::settingWritten)
        co_await hold();
    QCoro::Task<> writing = m_cursorStore->save(cursor);
    co_await std::move(writing);
    if (write == 1 && m_step == Step::cursorWritten)
        co_await hold();
}

QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> HeldSwitchWrites::loadSwitch()
{
    return m_cursorStore->loadSwitch();
}

QCoro::Task<> HeldSwitchWrites::saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record)
{
    const int write = m_armed ? ++m_cursorWrites : 0;
    QCoro::Task<> writing = m_cursorStore->saveSwitch(cursor, std::move(record));
    co_await std::move(writing);
    if (write == 1 && m_step == Step::cursorWritten)
        co_await hold();
}

QCoro::Task<QList<DeliveryTask>> HeldSwitchWrites::loadTasks()
{
    return m_taskStore->loadTasks();
}

QCoro::Task<> HeldSwitchWrites::save(QList<DeliveryTask> tasks)
{
    const int write = m_armed ? ++m_taskFileWrites : 0;
    QCoro::Task<> writing = m_taskStore->save(std::move(tasks));
    // Awaited before the hold, so the callback runs only once the store's save has finished.
    co_await std::move(writing);
    if (write == 1 && m_step == Step::taskFileWritten)
        co_await hold();
}
