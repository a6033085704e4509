/*
 * Builds the message and payload of a damaged audit log error.
 */
#include "AuditStoreError.h"

// The base class is initialised before the members, so the count is read from recoveredEvents
// while it is still full; the move into m_recoveredEvents comes last.
AuditStoreError::AuditStoreError(Case errorCase, int lineNumber, QList<AuditEvent> recoveredEvents)
    : ServiceError(messageFor(errorCase, lineNumber, recoveredEvents.size()))
    , m_case(errorCase)
    , m_lineNumber(lineNumber)
    , m_recoveredEvents(std::move(recoveredEvents))
{
}

QString AuditStoreError::messageFor(Case errorCase, int lineNumber, qsizetype recoveredCount)
{
    switch (errorCase) {
    case Case::invalidLine:
        return QStringLiteral("审计日志第 %1 行损坏；已保留 %2 条合法记录。").arg(lineNumber).arg(recoveredCount);
    case Case::truncatedTail:
        return QStringLiteral("审计日志尾行（第 %1 行）不完整；已保留 %2 条合法记录。").arg(lineNumber).arg(recoveredCount);
    }
    Q_UNREACHABLE();
}
