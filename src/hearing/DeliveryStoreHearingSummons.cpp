#include "store/DeliveryStore.h"

#include "hearing/CourtSummonsRecognizing.h"

#include <QSet>

namespace {

// The records that still apply to a fresh recognition: successes of summonses found again, then one
// `needsReview` record per summons with a review reason. Every other record is tried again or gone.
QList<HearingCalendarRecord> recordsAfterRecognition(const QList<HearingCalendarRecord> &existing,
                                                     const QList<CourtSummonsInformation> &summonses,
                                                     const QDateTime &processedAt)
{
    QSet<QUuid> recognizedIDs;
    for (const CourtSummonsInformation &summons : summonses)
        recognizedIDs.insert(summons.id);
    QList<HearingCalendarRecord> records;
    for (const HearingCalendarRecord &record : existing) {
        if (recognizedIDs.contains(record.summonsID) && isSuccessful(record.status))
            records.append(record);
    }
    for (const CourtSummonsInformation &summons : summonses) {
        if (!summons.reviewReason)
            continue;
        records.append(HearingCalendarRecord{.summonsID = summons.id,
                                             .documentName = summons.documentName,
                                             .status = HearingCalendarWriteStatus::needsReview,
                                             .detail = *summons.reviewReason,
                                             .processedAt = processedAt});
    }
    return records;
}

} // namespace

QCoro::Task<QList<CourtSummonsInformation>> DeliveryStore::recognizeSummons(QUuid taskID)
{
    const qsizetype index = indexOfTask(taskID);
    if (index < 0 || !m_services.summonsRecognizer)
        co_return {};
    const DeliveryTask found = m_tasks.at(index);

    const std::shared_ptr<CourtSummonsRecognizing> recognizer = m_services.summonsRecognizer;
    QCoro::Task<QList<CourtSummonsInformation>> recognition =
        recognizer->recognize(found.documents, found.caseNumber, found.courtName);
    const QList<CourtSummonsInformation> summonses = co_await whileAlive(recognition);
    // A task that left the list while its documents were read has nothing to store into.
    const qsizetype current = indexOfTask(taskID);
    if (current < 0)
        co_return {};
    // Documents without a summons are stored once as an empty list, so that only a recognition a kill
    // cut short is taken up again; summonses found before are kept.
    if (summonses.isEmpty() && m_tasks.at(current).summons)
        co_return {};

    const QDateTime processedAt = HearingCalendarRecord::wholeSecond(QDateTime::currentDateTimeUtc());
    // Applied to the task as it stands at commit time, so records written meanwhile are judged too.
    const TaskListChange storeSummonses = [taskID, summonses, processedAt](QList<DeliveryTask> &tasks) {
        for (DeliveryTask &task : tasks) {
            if (task.id != taskID)
                continue;
            if (summonses.isEmpty()) {
                if (!task.summons)
                    task.summons = summonses;
                continue;
            }
            task.summons = summonses;
            task.hearingCalendarRecords =
                recordsAfterRecognition(task.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>()),
                                        summonses, processedAt);
        }
    };
    QCoro::Task<std::optional<QString>> commit = commitTasksAfterSave(storeSummonses);
    const std::optional<QString> failure = co_await whileAlive(commit);
    if (failure) {
        m_syncState = DeliverySyncState::failed(QStringLiteral("传票识别结果保存失败：") + *failure);
        publish();
        co_return {};
    }

    for (const CourtSummonsInformation &summons : summonses) {
        const bool ready = summons.isReadyForCalendar();
        AuditEvent event = makeTaskAuditEvent(ready ? AuditEventKind::summonsRecognized
                                                    : AuditEventKind::summonsReviewRequired,
                                              ready ? AuditOutcome::succeeded : AuditOutcome::stopped, found);
        if (summons.caseNumber)
            event.caseNumber = summons.caseNumber;
        event.documentName = summons.documentName;
        co_await whileAlive(appendAudit(event));
    }

    co_await whileAlive(writeHearingCalendar(taskID));
    co_return summonses;
}

bool DeliveryStore::hasSummonsRecognitionCutShort(const DeliveryTask &task)
{
    return task.status == DeliveryTaskStatus::downloaded && !task.manualReviewLocked && !task.documents.isEmpty()
           && !task.summons;
}

QCoro::Task<> DeliveryStore::finishSummonsSteps(QUuid taskID)
{
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found)
        co_return;
    if (hasSummonsRecognitionCutShort(*found)) {
        // Recognition writes the hearings too.
        QCoro::Task<QList<CourtSummonsInformation>> recognition = recognizeSummons(taskID);
        co_await whileAlive(std::move(recognition));
    } else if (hasUnwrittenReadySummons(*found)) {
        // The calendar's duplicate search finds an event written just before the kill.
        co_await whileAlive(writeHearingCalendar(taskID));
    }
}
