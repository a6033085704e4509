#pragma once

#include "model/DeliveryTask.h"
#include "model/MessagesDatabaseSwitchRecord.h"
#include "model/MessagesReadCursor.h"
#include "model/RawMessageRecord.h"

#include <QHash>
#include <QList>
#include <QUuid>

// Moving the tasks from one Messages file to another. Row IDs belong to their file, so a known message
// is found in the new file by what it says (received to the second, same case number and link) and
// takes that file's row ID; a message the new file lacks keeps its task with row ID 0, which no row has.
// The read cursor is set just before the first message of the new file that no task knows, so a
// new-messages run reads every unknown message and finds the known ones by their new row IDs.
namespace MessagesDatabaseSwitch {

struct Plan {
    // Each Messages task's new row ID, 0 when the new file lacks its message.
    QHash<QUuid, qint64> taskRowIDs {};
    // Old row ID to new row ID, for the parts a joined message names; 0 when missing.
    QHash<qint64, qint64> rowIDs {};
    MessagesReadCursor cursor {};

    bool operator==(const Plan &) const = default;
};

// `records` are all court messages of the new file, newest first (as the file reads them newest first).
Plan plan(const QList<DeliveryTask> &tasks, const QList<RawMessageRecord> &records);
// Rows in reading order: by raw date, then row ID.
bool readsBefore(const RawMessageRecord &first, const RawMessageRecord &second);
// The task with its row IDs moved to the new file; pasted tasks are left as they are.
void apply(DeliveryTask &task, const Plan &plan);
// What the switch saves with the new file's cursor: the file, and the row IDs the plan gives each task
// whose row IDs it changes.
MessagesDatabaseSwitchRecord record(const QList<DeliveryTask> &tasks, const Plan &plan, const QString &databasePath);
// The tasks the record names take the row IDs it stores; the others stay as they are. Applied again,
// it changes nothing more.
void apply(QList<DeliveryTask> &tasks, const MessagesDatabaseSwitchRecord &record);

} // namespace MessagesDatabaseSwitch
