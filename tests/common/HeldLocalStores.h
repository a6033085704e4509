#pragma once

#include "model/DeliveryTaskPersisting.h"
#include "model/MessagesSyncCursorPersisting.h"

#include <memory>

// The data folder's cursor store and task store in one, either held at one step until release(), as a read
// or a write waits on a slow disk: the load of the task file, or a switch's write of its cursor (the
// switch's commit point), held once that write has reached the file. Every other call goes straight through.
class HeldLocalStores final : public MessagesSyncCursorPersisting, public DeliveryTaskPersisting
{
public:
    enum class Step { taskFileLoad, switchWrite };

    HeldLocalStores(std::shared_ptr<MessagesSyncCursorPersisting> cursorStore,
                    std::shared_ptr<DeliveryTaskPersisting> taskStore, Step step);

    // A call waits at the step now.
    bool isHolding() const { return m_isHolding; }
    // Lets the waiting call go on, and every later one pass.
    void release() { m_released = true; }

    QCoro::Task<std::optional<MessagesReadCursor>> load() override;
    QCoro::Task<> save(MessagesReadCursor cursor) override;
    QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> loadSwitch() override;
    QCoro::Task<> saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record) override;
    QCoro::Task<QList<DeliveryTask>> loadTasks() override;
    QCoro::Task<> save(QList<DeliveryTask> tasks) override;

private:
    QCoro::Task<> holdAt(Step step);

    std::shared_ptr<MessagesSyncCursorPersisting> m_cursorStore;
    std::shared_ptr<DeliveryTaskPersisting> m_taskStore;
    Step m_step;
    bool m_isHolding = false;
    bool m_released = false;
};
