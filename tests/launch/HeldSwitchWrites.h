#pragma once

#include "model/DeliveryTaskPersisting.h"
#include "model/MessagesSyncCursorPersisting.h"

#include <functional>
#include <memory>

// The program's cursor store and task store in one, except that once armed the launch stands still at one
// file step of a switch of Messages files: right after the first cursor write (the switch's commit
// point), right after the first write of the task file, or at the second cursor write, which comes right
// after the setting was written. `held` is called there and the launch goes no further, for a test to kill
// it at that moment.
class HeldSwitchWrites final : public MessagesSyncCursorPersisting, public DeliveryTaskPersisting
{
public:
    enum class Step { cursorWritten, taskFileWritten, settingWritten };

    HeldSwitchWrites(std::shared_ptr<MessagesSyncCursorPersisting> cursorStore,
                     std::shared_ptr<DeliveryTaskPersisting> taskStore, Step step, std::function<void()> held);

    // From now on the writes count: the switch is about to start.
    void arm() { m_armed = true; }

    QCoro::Task<std::optional<MessagesReadCursor>> load() override;
    QCoro::Task<> save(MessagesReadCursor cursor) override;
    QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> loadSwitch() override;
    QCoro::Task<> saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record) override;
    QCoro::Task<QList<DeliveryTask>> loadTasks() override;
    QCoro::Task<> save(QList<DeliveryTask> tasks) override;

private:
    // Calls `held` and never ends: the test kills the program meanwhile.
    QCoro::Task<> hold();

    std::shared_ptr<MessagesSyncCursorPersisting> m_cursorStore;
    std::shared_ptr<DeliveryTaskPersisting> m_taskStore;
    Step m_step;
    std::function<void()> m_held;
    bool m_armed = false;
    int m_cursorWrites = 0;
    int m_taskFileWrites = 0;
};
