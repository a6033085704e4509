#pragma once

#include "model/MessagesReadCursor.h"

#include <QCoroTask>

#include <optional>

// Keeps where the reading of messages stands across launches.
class MessagesSyncCursorPersisting
{
public:
    virtual ~MessagesSyncCursorPersisting() = default;
    // The stored cursor, or nothing when none was ever saved.
    virtual QCoro::Task<std::optional<MessagesReadCursor>> load() = 0;
    virtual QCoro::Task<> save(MessagesReadCursor cursor) = 0;
};
