#pragma once

#include <QString>

#include <optional>

// Which permission the guidance sheet explains: reading the Messages database, or the calendar account.
enum class DataConnectionGuidance { messages, calendar };

// "messages" or "calendar".
QString rawValue(DataConnectionGuidance guidance);
// The guidance with exactly that raw value; nothing for any other text.
std::optional<DataConnectionGuidance> dataConnectionGuidance(const QString &rawValue);
