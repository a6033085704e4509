/*
 * Builds the list entries for hearings that are in the calendar, by joining each successful record
 * with its summons and its task. Items of a single task keep the order of the records; the
 * overload for several tasks sorts them all around a given time, upcoming hearings first. Choosing
 * the latest item and filtering by text work on such lists and leave their input unchanged.
 */
#include "HearingCalendarCaseItem.h"

#include "hearing/CompareLikeFileNames.h"
#include "model/TrimmedNonEmpty.h"
#include "platform/core/TextRules.h"

#include <algorithm>

// Both identifiers are needed: one task can hold several summonses, so the task's alone would
// repeat.
QString HearingCalendarCaseItem::id() const
{
    return taskID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-')
        + summonsID.toString(QUuid::WithoutBraces).toUpper();
}

// Yields an item only for a successful record whose summons is known, has a start time and ends up
// with a case number that is not blank. The court name falls back to the task's when the summons
// has none.
std::optional<HearingCalendarCaseItem> HearingCalendarCaseItem::make(const HearingCalendarRecord &record,
                                                                     const QHash<QUuid, CourtSummonsInformation> &summonsByID,
                                                                     const DeliveryTask &task)
{
    if (!isSuccessful(record.status))
        return std::nullopt;
    const auto found = summonsByID.constFind(record.summonsID);
    if (found == summonsByID.constEnd() || !found->startAt)
        return std::nullopt;
    const CourtSummonsInformation &summons = *found;
    // The summons' own case number wins even when blank; the task's stands in only when it has none.
    const std::optional<QString> storedCaseNumber = summons.caseNumber ? summons.caseNumber : task.caseNumber;
    // Trimming comes after the choice of source, so a summons number of only spaces yields no item
    // even if the task has a usable number.
    const std::optional<QString> caseNumber = storedCaseNumber ? trimmedNonEmpty(*storedCaseNumber) : std::nullopt;
    if (!caseNumber)
        return std::nullopt;

    return HearingCalendarCaseItem{
        .taskID = task.id,
        .summonsID = summons.id,
        .messageID = task.messageID,
        .receivedAt = task.receivedAt,
        .caseNumber = *caseNumber,
        .courtName = summons.courtName ? summons.courtName : task.courtName,
        .cause = summons.cause,
        .startAt = *summons.startAt,
        .venue = summons.venue,
        .documentName = summons.documentName,
        .status = record.status,
        .statusDetail = record.detail,
        .eventIdentifier = record.eventIdentifier,
        .calendarName = record.calendarName.value_or(QStringLiteral("开庭")),
        .calendarSource = record.calendarSource.value_or(QStringLiteral("iCloud")),
        .processedAt = record.processedAt,
    };
}

QList<HearingCalendarCaseItem> HearingCalendarCaseItem::items(const DeliveryTask &task)
{
    QHash<QUuid, CourtSummonsInformation> summonsByID;
    // Identifiers are unique within a task; should one repeat, the first summons keeps it.
    for (const CourtSummonsInformation &summons : task.summons.value_or(QList<CourtSummonsInformation>())) {
        if (!summonsByID.contains(summons.id))
            summonsByID.insert(summons.id, summons);
    }

    QList<HearingCalendarCaseItem> items;
    for (const HearingCalendarRecord &record : task.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>())) {
        if (std::optional<HearingCalendarCaseItem> item = make(record, summonsByID, task))
            items.append(std::move(*item));
    }
    return items;
}

QList<HearingCalendarCaseItem> HearingCalendarCaseItem::items(const QList<DeliveryTask> &tasks, const QDateTime &now)
{
    QList<HearingCalendarCaseItem> all;
    for (const DeliveryTask &task : tasks)
        all.append(items(task));
    // Being stable, the sort leaves items that compare equal in the order of their tasks and
    // records.
    std::stable_sort(all.begin(), all.end(), [&now](const HearingCalendarCaseItem &first, const HearingCalendarCaseItem &second) {
        return precedes(first, second, now);
    });
    return all;
}

// Upcoming hearings come soonest first, past ones most recent first. With now at 10 May, hearings
// on 1, 8, 12 and 20 May are listed as 12, 20, 8, 1.
bool HearingCalendarCaseItem::precedes(const HearingCalendarCaseItem &first, const HearingCalendarCaseItem &second,
                                       const QDateTime &now)
{
    // A hearing that starts exactly now still counts as upcoming. The same now must serve a whole
    // sort, or the order could become inconsistent.
    const bool firstUpcoming = first.startAt >= now;
    const bool secondUpcoming = second.startAt >= now;
    if (firstUpcoming != secondUpcoming)
        return firstUpcoming;
    // Equal start times fall back to the case number.
    if (first.startAt == second.startAt)
        return compareLikeFileNames(first.caseNumber, second.caseNumber) < 0;
    if (firstUpcoming)
        return first.startAt < second.startAt;
    return first.startAt > second.startAt;
}

// Compares the time of receipt first, then of processing, then the start of the hearing; each
// later key matters only when the earlier ones are equal. On a full tie the item nearer the front
// stays, since only a strictly later one replaces it.
std::optional<HearingCalendarCaseItem> HearingCalendarCaseItem::latest(const QList<HearingCalendarCaseItem> &items)
{
    if (items.isEmpty())
        return std::nullopt;
    const HearingCalendarCaseItem *choice = &items.first();
    for (const HearingCalendarCaseItem &item : items) {
        const bool later = item.receivedAt != choice->receivedAt ? item.receivedAt > choice->receivedAt
            : item.processedAt != choice->processedAt        ? item.processedAt > choice->processedAt
                                                             : item.startAt > choice->startAt;
        if (later)
            choice = &item;
    }
    return *choice;
}

QList<HearingCalendarCaseItem> HearingCalendarCaseItem::filter(const QList<HearingCalendarCaseItem> &items,
                                                              const QString &searchText)
{
    // Prepared once for all items. A search text that is empty after trimming filters nothing.
    const QString query = TextRules::widthFolded(TextRules::trimmed(searchText));
    if (query.isEmpty())
        return items;
    QList<HearingCalendarCaseItem> kept;
    for (const HearingCalendarCaseItem &item : items) {
        const std::optional<QString> texts[] = {item.caseNumber, item.courtName,   item.cause,         item.venue,
                                                item.documentName, item.calendarName, item.calendarSource};
        // One matching field is enough, and an absent optional field does not match.
        const bool matches = std::any_of(std::begin(texts), std::end(texts), [&query](const std::optional<QString> &text) {
            return text && TextRules::searchContains(*text, query);
        });
        if (matches)
            kept.append(item);
    }
    return kept;
}

// Hashes a subset of the fields. Items differing only in other fields share a hash, which costs a
// comparison but stays correct; a field added here must also take part in equality.
size_t qHash(const HearingCalendarCaseItem &item, size_t seed)
{
    return qHashMulti(seed, item.taskID, item.summonsID, item.startAt, item.processedAt, item.caseNumber);
}
