#include "HeldLocalStores.h"

#include <QCoroTimer>

#include <chrono>

HeldLocalStores::HeldLocalStores(std::shared_ptr<MessagesSyncCursorPersisting> cursorStore,
                                 std::shared_ptr<DeliveryTaskPersisting> taskStore, Step step)
    : m_cursorStore(std::move(cursorStore)), m_taskStore(std::move(taskStore)), m_step(step)
{
}

QCoro::Task<> HeldLocalStores::holdAt(Step step)
{
    if (step != m_step)
        co_return;
    m_isHolding = true;
    while (!m_released)
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    m_isHolding = false;
}

QCoro::Task<std::optional<MessagesReadCursor>> HeldLocalStores::load()
{
    return m_cursorStore->load();
}

QCoro::Task<> HeldLocalStores::save(MessagesReadCursor cursor)
{
    return m_cursorStore->save(cursor);
}

QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> HeldLocalStores::loadSwitch()
{
    return m_cursorStore->loadSwitch();
}

QCoro::Task<> HeldLocalStores::saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record)
{
    QCoro::Task<> writing = m_cursorStore->saveSwitch(cursor, std::move(record));
    co_await std::move(writing);
    co_await holdAt(Step::switchWrite);
}

QCoro::Task<QList<DeliveryTask>> HeldLocalStores::loadTasks()
{
    co_await holdAt(Step::taskFileLoad);
    QCoro::Task<QList<DeliveryTask>> loading = m_taskStore->loadTasks();
    co_return co_await std::move(loading);
}

QCoro::Task<> HeldLocalStores::save(QList<DeliveryTask> tasks)
{
    return m_taskStore->save(std::move(tasks));
}
