#pragma once

#include "intake/MessagesDatabaseSwitch.h"

#include <QSet>

#include <optional>

// The switch's plan from the new file read a page at a time. It keeps only the rows a task can take
// (those received in a second some task was) and, of all the others, the earliest: none of them can be
// known, so the plan's cursor reads no more of them. The new file never stands in memory whole.
class MessagesDatabaseSwitchPlanner
{
public:
    // The tasks as they are when reading starts.
    explicit MessagesDatabaseSwitchPlanner(const QList<DeliveryTask> &tasks);

    // Rows of the new file in any order, each once, their dates all stored as integers.
    void take(const QList<RawMessageRecord> &records);
    // The plan for the tasks as they are now; none when one of them was received in a second whose rows
    // were not kept (a task that came while the file was read), and the file must be read whole.
    std::optional<MessagesDatabaseSwitch::Plan> plan(const QList<DeliveryTask> &tasks) const;

private:
    QSet<qint64> m_taskSeconds;
    QList<RawMessageRecord> m_kept;
    std::optional<RawMessageRecord> m_earliestOther;
};
