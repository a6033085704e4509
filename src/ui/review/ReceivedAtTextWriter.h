#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Writes receipt times as the review rows show them, the same text as ReviewQueueRules::receivedAtText
// at a fraction of its cost: the table's first fill writes every row's time at once, and converting
// each to the zone and formatting it through the locale cost more than the rest of the fill. The
// zone's offset is looked up once for the span between two of its transitions, and the fields are
// written out directly.
class ReceivedAtTextWriter
{
public:
    explicit ReceivedAtTextWriter(QTimeZone zone);

    QString text(const QDateTime &receivedAt);

private:
    // Seconds east of UTC at `msecsSinceEpoch`.
    int offsetFromUtc(qint64 msecsSinceEpoch);

    QTimeZone m_zone;
    QString m_amText;
    QString m_pmText;
    // The zone's offset holds from m_spanStart up to, not including, m_spanEnd; empty at first.
    qint64 m_spanStart = 0;
    qint64 m_spanEnd = 0;
    int m_spanOffset = 0;
};
