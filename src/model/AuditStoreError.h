#pragma once

#include "model/AuditEvent.h"
#include "platform/core/ServiceError.h"

#include <QList>

// A damaged audit log: the first line that cannot be read, and every whole event of the log.
class AuditStoreError final : public ServiceError
{
public:
    enum class Case {
        invalidLine,  // a line in the middle, or a last line that did end with a line feed
        truncatedTail // the last line, cut off before its line feed
    };

    AuditStoreError(Case errorCase, int lineNumber, QList<AuditEvent> recoveredEvents);

    Case errorCase() const { return m_case; }
    int lineNumber() const { return m_lineNumber; } // counted from 1
    QList<AuditEvent> recoveredEvents() const { return m_recoveredEvents; }

    bool operator==(const AuditStoreError &other) const
    {
        return m_case == other.m_case && m_lineNumber == other.m_lineNumber
               && m_recoveredEvents == other.m_recoveredEvents;
    }

    void raise() const override { throw *this; }
    AuditStoreError *clone() const override { return new AuditStoreError(*this); }

private:
    static QString messageFor(Case errorCase, int lineNumber, qsizetype recoveredCount);

    Case m_case;
    int m_lineNumber;
    QList<AuditEvent> m_recoveredEvents;
};
