/*
 * Gathers pages of message rows into one import batch. Each take() parses and keeps the rows
 * already known, turns the others into tasks, and carries the counts and the newest-row cursor
 * forward. batch() belongs after the last take(): it orders the tasks and hands them over.
 */
#include "DeliverySyncReading.h"

#include "intake/CourtMessageParser.h"
#include "store/DeliveryStore.h"

#include <algorithm>
#include <utility>

DeliverySyncReading::DeliverySyncReading(RowOrder order, QSet<qint64> knownMessageIDs,
                                         QList<CaseCandidate> candidates, bool caseRootReady)
    : m_order(order)
    , m_known(std::move(knownMessageIDs))
    , m_candidates(std::move(candidates))
    , m_caseRootReady(caseRootReady)
{
}

void DeliverySyncReading::take(const QList<RawMessageRecord> &records)
{
    QList<RawMessageRecord> unknown;
    QHash<qint64, qint64> dates;
    for (const RawMessageRecord &record : records) {
        if (!m_known.contains(record.messageID)) {
            unknown.append(record);
            // A row without a database date counts as 0, so the date sort in batch() puts it
            // behind rows with a positive date.
            dates.insert(record.messageID, record.databaseDate.value_or(0));
        } else if (const std::optional<ParsedCourtMessage> message = CourtMessageParser::parse(
                       record.messageID, record.receivedAt, record.sender, record.text, record.attributedBody)) {
            // A known row that does not parse is missing from this map but still counts as a
            // duplicate.
            m_knownMessages.insert(record.messageID, *message);
        }
    }
    // The known rows are duplicates of one batch over all rows; they are counted here, so the batch
    // of a page need not copy the known set.
    const DeliverySyncBatch batch = DeliveryStore::makeSyncBatch(unknown, m_candidates, m_caseRootReady, {}, true);
    m_summary.fetchedCount += int(records.size());
    // With 50 rows of which 38 are unknown, 12 are known; if the batch finds 3 duplicates among
    // the 38, the page adds 15.
    m_summary.duplicateCount += int(records.size() - unknown.size()) + batch.summary.duplicateCount;
    m_summary.importedCount += batch.summary.importedCount;
    m_summary.readyCount += batch.summary.readyCount;
    m_summary.reviewCount += batch.summary.reviewCount;
    m_summary.ignoredCount += batch.summary.ignoredCount;
    for (const DeliveryTask &task : batch.importedTasks)
        m_imported.push_back({dates.value(task.messageID), task});

    // The cursor so far and this page's are wrapped as rows so that latest() can choose between
    // them; an absent one is left out.
    QList<RawMessageRecord> newest;
    for (const std::optional<MessagesReadCursor> &cursor : {m_newest, MessagesReadCursor::latest(records)}) {
        if (cursor)
            newest.append(RawMessageRecord{.messageID = cursor->messageID,
                                           .receivedAt = cursor->receivedAt,
                                           .databaseDate = cursor->databaseDate});
    }
    m_newest = MessagesReadCursor::latest(newest);
}

DeliverySyncBatch DeliverySyncReading::batch()
{
    if (m_order == RowOrder::unordered) {
        // The database's order, date then row ID, then the batch's own stable order by received time.
        std::sort(m_imported.begin(), m_imported.end(), [](const Imported &first, const Imported &second) {
            return std::pair(first.date, first.task.messageID) > std::pair(second.date, second.task.messageID);
        });
        // Stability matters here: tasks received at the same moment keep the date and row ID order
        // of the first sort.
        std::stable_sort(m_imported.begin(), m_imported.end(), [](const Imported &first, const Imported &second) {
            return first.task.receivedAt > second.task.receivedAt;
        });
    }
    DeliverySyncBatch batch{.summary = m_summary};
    batch.summary.scope = DeliveryProcessingScope::allDeliveries;
    batch.importedTasks.reserve(qsizetype(m_imported.size()));
    for (Imported &imported : m_imported)
        batch.importedTasks.append(std::move(imported.task));
    // The tasks have been moved out while the counts stay, so a second call would return counts
    // without tasks.
    m_imported.clear();
    return batch;
}
