#pragma once

#include "platform/core/TextRules.h"

#include <QString>

#include <optional>

// The text without surrounding white space and line breaks, or nothing when nothing is left.
inline std::optional<QString> trimmedNonEmpty(const QString &text)
{
    QString trimmed = TextRules::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
