/*
 * Converts a guidance to its text and back. The way back compares against rawValue(), so the
 * spellings exist once, but a new enumerator must also join the list searched there.
 */
#include "DataConnectionGuidance.h"

QString rawValue(DataConnectionGuidance guidance)
{
    switch (guidance) {
    case DataConnectionGuidance::messages:
        return QStringLiteral("messages");
    case DataConnectionGuidance::calendar:
        return QStringLiteral("calendar");
    }
    Q_UNREACHABLE();
}

std::optional<DataConnectionGuidance> dataConnectionGuidance(const QString &rawValue)
{
    for (const DataConnectionGuidance guidance : {DataConnectionGuidance::messages, DataConnectionGuidance::calendar}) {
        // The parameter hides the function of the same name, hence the leading ::.
        if (::rawValue(guidance) == rawValue)
            return guidance;
    }
    return std::nullopt;
}
