/*
 * Wraps a cursor store and a task store: each override forwards to the real one, and some first or
 * afterwards pass through holdAt(), which waits only at the step chosen at construction. The two
 * cursor writers share one counter, the task file has its own, and both count from arm(), so a
 * held write is found by its number.
 */
#include "HeldLocalStores.h"

#include "platform/files/FileSystemError.h"

#include <QCoroTimer>

#include <cerrno>
#include <chrono>

HeldLocalStores::HeldLocalStores(std::shared_ptr<MessagesSyncCursorPersisting> cursorStore,
                                 std::shared_ptr<DeliveryTaskPersisting> taskStore, Step step,
                                 std::function<void()> held)
    : m_cursorStore(std::move(cursorStore)), m_taskStore(std::move(taskStore)), m_step(step), m_held(std::move(held))
{
}

QCoro::Task<> HeldLocalStores::holdAt(Step step)
{
    if (step != m_step)
        co_return;
    // Set before the callback runs, so isHolding() is already true inside it.
    m_isHolding = true;
    if (m_held)
        m_held();
    // Sleeping in short turns hands control back to the event loop, where the test can call
    // release().
    while (!m_released)
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    m_isHolding = false;
    // A call held after its write fails here too, although its data is already stored.
    if (m_failsHeldCall)
        throw FileSystemError(QStringLiteral("renameat"), ENOENT);
}

QCoro::Task<std::optional<MessagesReadCursor>> HeldLocalStores::load()
{
    return m_cursorStore->load();
}

QCoro::Task<> HeldLocalStores::save(MessagesReadCursor cursor)
{
    const int write = countCursorWrite();
    // Held before the write: with saveSwitch() as write 1 and this as write 2, the store still has
    // the first cursor.
    if (write == 2)
        co_await holdAt(Step::settingWritten);
    QCoro::Task<> writing = m_cursorStore->save(cursor);
    co_await std::move(writing);
    if (write == 1)
        co_await holdAt(Step::cursorWritten);
}

QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> HeldLocalStores::loadSwitch()
{
    return m_cursorStore->loadSwitch();
}

QCoro::Task<> HeldLocalStores::saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record)
{
    const int write = countCursorWrite();
    QCoro::Task<> writing = m_cursorStore->saveSwitch(cursor, std::move(record));
    co_await std::move(writing);
    if (write == 1)
        co_await holdAt(Step::cursorWritten);
}

QCoro::Task<QList<DeliveryTask>> HeldLocalStores::loadTasks()
{
    co_await holdAt(Step::taskFileLoad);
    QCoro::Task<QList<DeliveryTask>> loading = m_taskStore->loadTasks();
    co_return co_await std::move(loading);
}

QCoro::Task<> HeldLocalStores::save(QList<DeliveryTask> tasks)
{
    // Unarmed writes get number 0 and match neither hold.
    const int write = m_armed ? ++m_taskFileWrites : 0;
    if (write == 1)
        co_await holdAt(Step::taskFileWrite);
    QCoro::Task<> writing = m_taskStore->save(std::move(tasks));
    co_await std::move(writing);
    if (write == 1)
        co_await holdAt(Step::taskFileWritten);
}
