#pragma once

#include "model/DeliveryTaskPersisting.h"
#include "model/MessagesSyncCursorPersisting.h"

#include <functional>
#include <memory>

// The data folder's cursor store and task store in one, held at one step until release(), as a read or a
// write waits on a slow disk or a launch stands still for a test to kill it: the load of the task file, or
// one file step of a switch of Messages files, counted from arm() — right after the first cursor write (the
// switch's commit point), right before or right after the first write of the task file, or at the second
// cursor write, which comes right after the setting was written. `held`, when given, is called as the step
// is reached. Every other call goes straight through.
class HeldLocalStores final : public MessagesSyncCursorPersisting, public DeliveryTaskPersisting
{
public:
    enum class Step { taskFileLoad, cursorWritten, taskFileWrite, taskFileWritten, settingWritten };

    HeldLocalStores(std::shared_ptr<MessagesSyncCursorPersisting> cursorStore,
                    std::shared_ptr<DeliveryTaskPersisting> taskStore, Step step, std::function<void()> held = {});

    // From now on the writes count: the switch is about to start.
    void arm() { m_armed = true; }
    // A call waits at the step now.
    bool isHolding() const { return m_isHolding; }
    // Lets the waiting call go on, and every later one pass.
    void release() { m_released = true; }
    // Lets the waiting call fail, as a write does whose folder was moved away meanwhile (held before its
    // write, it writes nothing); every later one passes.
    void releaseFailing()
    {
        m_failsHeldCall = true;
        m_released = true;
    }

    QCoro::Task<std::optional<MessagesReadCursor>> load() override;
    QCoro::Task<> save(MessagesReadCursor cursor) override;
    QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> loadSwitch() override;
    QCoro::Task<> saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record) override;
    QCoro::Task<QList<DeliveryTask>> loadTasks() override;
    QCoro::Task<> save(QList<DeliveryTask> tasks) override;

private:
    // Waits there until let go when `step` is the one held.
    QCoro::Task<> holdAt(Step step);
    // The number of this cursor write since arm(), 0 before.
    int countCursorWrite() { return m_armed ? ++m_cursorWrites : 0; }

    std::shared_ptr<MessagesSyncCursorPersisting> m_cursorStore;
    std::shared_ptr<DeliveryTaskPersisting> m_taskStore;
    Step m_step;
    std::function<void()> m_held;
    bool m_armed = false;
    int m_cursorWrites = 0;
    int m_taskFileWrites = 0;
    bool m_isHolding = false;
    bool m_released = false;
    bool m_failsHeldCall = false;
};
