#include "intake/MessagesDatabaseSwitchPlanner.h"

#include <algorithm>

MessagesDatabaseSwitchPlanner::MessagesDatabaseSwitchPlanner(const QList<DeliveryTask> &tasks)
{
    for (const DeliveryTask &task : tasks)
        m_taskSeconds.insert(task.receivedAt.toSecsSinceEpoch());
}

void MessagesDatabaseSwitchPlanner::take(const QList<RawMessageRecord> &records)
{
    for (const RawMessageRecord &record : records) {
        // Row ID 0 is the one a task without a message keeps, so such a row is judged with the tasks too.
        if (record.messageID == 0 || m_taskSeconds.contains(record.receivedAt.toSecsSinceEpoch())) {
            m_kept.append(record);
            continue;
        }
        if (!m_earliestOther || MessagesDatabaseSwitch::readsBefore(record, *m_earliestOther))
            m_earliestOther = record;
    }
}

std::optional<MessagesDatabaseSwitch::Plan> MessagesDatabaseSwitchPlanner::plan(const QList<DeliveryTask> &tasks) const
{
    for (const DeliveryTask &task : tasks) {
        if (!m_taskSeconds.contains(task.receivedAt.toSecsSinceEpoch()))
            return std::nullopt;
    }
    QList<RawMessageRecord> rows = m_kept;
    if (m_earliestOther)
        rows.append(*m_earliestOther);
    // Newest first, as the whole file reads.
    std::sort(rows.begin(), rows.end(), [](const RawMessageRecord &first, const RawMessageRecord &second) {
        return MessagesDatabaseSwitch::readsBefore(second, first);
    });
    return MessagesDatabaseSwitch::plan(tasks, rows);
}
