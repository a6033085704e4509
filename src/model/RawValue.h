#pragma once

#include <QString>

#include <optional>

// Enumerations stored as text declare `QString rawValue(E)` and `allCasesOf(E)` beside themselves;
// this turns a stored text back into its case. A text outside the cases gives nothing.
template<typename E>
std::optional<E> fromRawValue(const QString &raw)
{
    for (const E value : allCasesOf(E {})) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}
