#pragma once

#include <QString>

#include <array>

// Which deliveries a processing run or a synchronisation covers.
enum class DeliveryProcessingScope {
    newMessages,   // messages after the read cursor, and only the tasks the run creates
    allDeliveries, // all 12368 messages and every downloadable task
};

inline QString rawValue(DeliveryProcessingScope scope)
{
    switch (scope) {
    case DeliveryProcessingScope::newMessages:
        return QStringLiteral("newMessages");
    case DeliveryProcessingScope::allDeliveries:
        return QStringLiteral("allDeliveries");
    }
    Q_UNREACHABLE();
}

constexpr std::array<DeliveryProcessingScope, 2> allCasesOf(DeliveryProcessingScope)
{
    return {DeliveryProcessingScope::newMessages, DeliveryProcessingScope::allDeliveries};
}
