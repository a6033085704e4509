#pragma once

#include <QString>

#include <array>

// Where a task came from. Synchronisation leaves it absent; `messages` is only ever read.
enum class DeliveryTaskSource { messages, pastedText };

inline QString rawValue(DeliveryTaskSource source)
{
    switch (source) {
    case DeliveryTaskSource::messages:
        return QStringLiteral("messages");
    case DeliveryTaskSource::pastedText:
        return QStringLiteral("pastedText");
    }
    Q_UNREACHABLE();
}

constexpr std::array<DeliveryTaskSource, 2> allCasesOf(DeliveryTaskSource)
{
    return {DeliveryTaskSource::messages, DeliveryTaskSource::pastedText};
}
