#pragma once

#include "model/MessagesDatabaseSwitchRecord.h"
#include "model/MessagesReadCursor.h"

#include <QCoroTask>

#include <optional>

// Keeps where the reading of messages stands across launches, and a switch to another Messages file
// until the switch is finished.
class MessagesSyncCursorPersisting
{
public:
    virtual ~MessagesSyncCursorPersisting() = default;
    // The stored cursor, or nothing when none was ever saved.
    virtual QCoro::Task<std::optional<MessagesReadCursor>> load() = 0;
    // Replaces the stored cursor; a switch saved with the one before ends here.
    virtual QCoro::Task<> save(MessagesReadCursor cursor) = 0;
    // The switch saved with the stored cursor, unless a save() has ended it since.
    virtual QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> loadSwitch() = 0;
    // The new file's cursor together with the switch to that file, in one write: the switch's commit point.
    virtual QCoro::Task<> saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record) = 0;
};
