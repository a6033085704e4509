#pragma once

#include "model/CaseCandidate.h"
#include "model/MessagesReadCursor.h"
#include "model/ParsedCourtMessage.h"
#include "model/RawMessageRecord.h"
#include "store/DeliverySyncBatch.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <vector>

// What a synchronisation keeps of the rows it reads a page at a time: the messages of the tasks it
// already has, parsed for the re-read; the new tasks with their rows' raw dates; the counts; the newest
// row. A page's rows are dropped once it is taken, so the rows never stand in memory all at once.
class DeliverySyncReading
{
public:
    // How the rows arrive: pages in no particular order, or one list in the database's newest-first order.
    enum class RowOrder { unordered, newestFirst };

    DeliverySyncReading(RowOrder order, QSet<qint64> knownMessageIDs, QList<CaseCandidate> candidates,
                        bool caseRootReady);

    void take(const QList<RawMessageRecord> &records);
    // The batch one call over all rows, given newest first by the database, would have made.
    DeliverySyncBatch batch();

    const QHash<qint64, ParsedCourtMessage> &knownMessages() const { return m_knownMessages; }
    std::optional<MessagesReadCursor> newest() const { return m_newest; }

private:
    struct Imported {
        qint64 date = 0;
        DeliveryTask task {};
    };

    RowOrder m_order;
    QSet<qint64> m_known;
    QList<CaseCandidate> m_candidates;
    bool m_caseRootReady = false;
    QHash<qint64, ParsedCourtMessage> m_knownMessages;
    std::vector<Imported> m_imported;
    DeliverySyncSummary m_summary;
    std::optional<MessagesReadCursor> m_newest;
};
