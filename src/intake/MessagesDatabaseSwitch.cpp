/*
 * Carries tasks over to another Messages file by pairing each with a message there and translating
 * its row IDs. plan() does the pairing and picks where reading resumes, and apply() translates one
 * task through that plan. record() keeps the resulting IDs of the tasks that changed, and the
 * other apply() writes them onto a task list. A plan is keyed by old row IDs, so it must be
 * applied to a task once only: a second pass would look up new part IDs as if they were old ones.
 */
#include "MessagesDatabaseSwitch.h"

#include "intake/CourtMessageParser.h"

#include <QSet>

#include <algorithm>

namespace {

// Row ID 0 marks a Messages task whose message an earlier file lacked; it may be in this one.
bool isFromMessages(const DeliveryTask &task)
{
    // A negative row ID rules a task out as well, whatever its source says.
    return task.source != DeliveryTaskSource::pastedText && task.messageID >= 0;
}

// Whether the record says what the task recorded of its message.
bool agrees(const DeliveryTask &task, const RawMessageRecord &record)
{
    const std::optional<ParsedCourtMessage> parsed = CourtMessageParser::parse(record);
    // A record that cannot be parsed fits only a task that holds neither a case number nor a link,
    // which is how an unparsed message is imported.
    if (!parsed)
        return !task.caseNumber && !task.originalURL;
    return parsed->caseNumber == task.caseNumber && parsed->originalURL == task.originalURL;
}

// With 12 mapped to 40, 12 becomes 40 and an unlisted 13 becomes 0, while 0 and negative IDs pass
// through unchanged.
qint64 mapped(qint64 rowID, const QHash<qint64, qint64> &rowIDs)
{
    return rowID > 0 ? rowIDs.value(rowID, 0) : rowID;
}

} // namespace

namespace MessagesDatabaseSwitch {

bool readsBefore(const RawMessageRecord &first, const RawMessageRecord &second)
{
    // A missing date counts as 0, here and in the cursor below, so both place such a row alike.
    const qint64 firstDate = first.databaseDate.value_or(0);
    const qint64 secondDate = second.databaseDate.value_or(0);
    if (firstDate != secondDate)
        return firstDate < secondDate;
    return first.messageID < second.messageID;
}

Plan plan(const QList<DeliveryTask> &tasks, const QList<RawMessageRecord> &records)
{
    // Grouping by second means each task is compared only with the rows it could take. The lists
    // hold indexes into records, so records must not change meanwhile.
    QHash<qint64, QList<qsizetype>> recordsBySecond;
    for (qsizetype index = 0; index < records.size(); ++index)
        recordsBySecond[records[index].receivedAt.toSecsSinceEpoch()].append(index);

    Plan result;
    QSet<qsizetype> taken;
    for (const DeliveryTask &task : tasks) {
        if (!isFromMessages(task))
            continue;
        QList<qsizetype> candidates = recordsBySecond.value(task.receivedAt.toSecsSinceEpoch());
        // A row goes to one task at most, so the single-candidate rule below counts only rows
        // still free. Of two tasks and two rows in one second, once the first task has taken its
        // row, the second gets the other even if the contents differ.
        candidates.removeIf([&](qsizetype index) { return taken.contains(index); });
        const auto agreeing = std::find_if(candidates.cbegin(), candidates.cend(),
                                           [&](qsizetype index) { return agrees(task, records[index]); });
        // A joined message's first part alone may not parse as the whole did; the only court message
        // received in that second is the same message.
        std::optional<qsizetype> chosen;
        if (agreeing != candidates.cend())
            chosen = *agreeing;
        else if (candidates.size() == 1)
            chosen = candidates.constFirst();
        if (chosen)
            taken.insert(*chosen);
        const qint64 newRowID = chosen ? records[*chosen].messageID : 0;
        result.taskRowIDs.insert(task.id, newRowID);
        // A task at row ID 0 can gain a row through taskRowIDs, but 0 is no old row that a joined
        // message could name, so it gets no entry here.
        if (task.messageID > 0)
            result.rowIDs.insert(task.messageID, newRowID);
    }

    QList<RawMessageRecord> ordered = records;
    std::sort(ordered.begin(), ordered.end(), readsBefore);
    QSet<qint64> knownRows;
    for (const qint64 rowID : std::as_const(result.taskRowIDs))
        knownRows.insert(rowID);
    // The search must run in reading order: the cursor is a single point, and an unknown row
    // before it would not be read.
    const auto firstUnknown = std::find_if(ordered.cbegin(), ordered.cend(), [&](const RawMessageRecord &record) {
        return !knownRows.contains(record.messageID);
    });
    // With rows 5, 6 and 7 on rising dates and only 6 unknown, the cursor takes row 6's date and
    // row ID 5, so 6 and 7 are read and 7 is recognised as known.
    if (firstUnknown != ordered.cend()) {
        // Just before that row: the reader takes a later date, or the same date and a greater row ID.
        result.cursor = MessagesReadCursor{.databaseDate = firstUnknown->databaseDate.value_or(0),
                                           .receivedAt = firstUnknown->receivedAt,
                                           .messageID = firstUnknown->messageID - 1};
    } else if (!ordered.isEmpty()) {
        // Each row is known, so the cursor rests on the last one and only rows after it are read.
        const RawMessageRecord &newest = ordered.constLast();
        result.cursor = MessagesReadCursor{.databaseDate = newest.databaseDate.value_or(0),
                                           .receivedAt = newest.receivedAt,
                                           .messageID = newest.messageID};
    } else {
        // An empty file: everything that arrives in it later is new.
        result.cursor = MessagesReadCursor::beforeEveryRow();
    }
    return result;
}

void apply(DeliveryTask &task, const Plan &plan)
{
    if (task.source == DeliveryTaskSource::pastedText)
        return;
    const QHash<qint64, qint64> &rowIDs = plan.rowIDs;
    // A task that the plan does not list falls back to translating its old row ID, which gives 0
    // if no planned task had that ID.
    task.messageID = plan.taskRowIDs.value(task.id, mapped(task.messageID, rowIDs));
    if (task.multipartMessageIDs) {
        // A part that was not found stays in the list as 0, so the number of parts is kept.
        for (qint64 &rowID : *task.multipartMessageIDs)
            rowID = mapped(rowID, rowIDs);
    }
    if (task.mergedIntoMessageID)
        task.mergedIntoMessageID = mapped(*task.mergedIntoMessageID, rowIDs);
}

MessagesDatabaseSwitchRecord record(const QList<DeliveryTask> &tasks, const Plan &plan, const QString &databasePath)
{
    MessagesDatabaseSwitchRecord result{.databasePath = databasePath};
    for (const DeliveryTask &task : tasks) {
        // The plan is tried on a copy, leaving the caller's tasks alone. Tasks whose three ID
        // fields come out the same, pasted ones among them, are not recorded.
        DeliveryTask moved = task;
        apply(moved, plan);
        if (moved.messageID == task.messageID && moved.multipartMessageIDs == task.multipartMessageIDs
            && moved.mergedIntoMessageID == task.mergedIntoMessageID)
            continue;
        result.tasks.append(MessagesDatabaseSwitchRecord::TaskRowIDs{.taskID = task.id,
                                                                     .messageID = moved.messageID,
                                                                     .multipartMessageIDs = moved.multipartMessageIDs,
                                                                     .mergedIntoMessageID = moved.mergedIntoMessageID});
    }
    return result;
}

// The stored IDs are final and are copied without any translation. An entry whose task is not in
// the list has no effect.
void apply(QList<DeliveryTask> &tasks, const MessagesDatabaseSwitchRecord &record)
{
    QHash<QUuid, MessagesDatabaseSwitchRecord::TaskRowIDs> moved;
    for (const MessagesDatabaseSwitchRecord::TaskRowIDs &rowIDs : record.tasks)
        moved.insert(rowIDs.taskID, rowIDs);
    for (DeliveryTask &task : tasks) {
        const auto found = moved.constFind(task.id);
        if (found == moved.cend())
            continue;
        task.messageID = found->messageID;
        task.multipartMessageIDs = found->multipartMessageIDs;
        task.mergedIntoMessageID = found->mergedIntoMessageID;
    }
}

} // namespace MessagesDatabaseSwitch
