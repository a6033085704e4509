#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A switch to another Messages file as it is saved with that file's cursor, in one write: from that write
// on the switch is made, and a start that still finds it there finishes it. The tasks' row IDs are stored
// as they are in the new file, so finishing a switch twice leaves the same tasks as finishing it once.
struct MessagesDatabaseSwitchRecord {
    // One task's row IDs in the new file.
    struct TaskRowIDs {
        QUuid taskID {};
        qint64 messageID = 0;
        std::optional<QList<qint64>> multipartMessageIDs {};
        std::optional<qint64> mergedIntoMessageID {};

        bool operator==(const TaskRowIDs &) const = default;
    };

    QString databasePath {};
    // Only the tasks whose row IDs the switch changes.
    QList<TaskRowIDs> tasks {};

    bool operator==(const MessagesDatabaseSwitchRecord &) const = default;
};
