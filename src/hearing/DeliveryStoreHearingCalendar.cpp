/*
 * Writes the ready hearings of a task into the calendar and keeps one outcome per summons in the
 * task's records. A write works on a copy of the task, asks for calendar access if it is lacking,
 * tries each ready summons that has no success yet, audits each outcome and finally commits the
 * new record list. Errors become records instead of leaving the loop, so one failed hearing does
 * not stop the next. Two predicates decide when a write is offered or resumed, and they treat
 * earlier failures differently.
 */
#include "store/DeliveryStore.h"

#include "hearing/CompareLikeFileNames.h"
#include "hearing/HearingCalendarServiceError.h"
#include "hearing/HearingCalendarServicing.h"
#include "store/ErrorDescription.h"

#include <QSet>

#include <algorithm>

namespace {

// Names the account the event went to: "iCloud" for iCloud, the server's host for another.
QString createdDetail(const QString &calendarSource)
{
    return QStringLiteral("已写入 %1“开庭”日历，并设置提前7天、提前1天提醒；保存后已回读校验。")
        .arg(calendarSource.isEmpty() ? QStringLiteral("日历账户") : calendarSource);
}

const QString alreadyExistsDetail = QStringLiteral("同标题和开庭时间的日程已存在，已复用该日程并回读校验。");
const QString accessNotDecidedDetail = QStringLiteral("需要授予日历完全访问后再自动添加。");

bool hasSuccessfulRecord(const QList<HearingCalendarRecord> &records, const QUuid &summonsID)
{
    return std::any_of(records.cbegin(), records.cend(), [&](const HearingCalendarRecord &record) {
        return record.summonsID == summonsID && isSuccessful(record.status);
    });
}

HearingCalendarRecord recordFor(const CourtSummonsInformation &summons, HearingCalendarWriteStatus status,
                                QString detail)
{
    return HearingCalendarRecord{.summonsID = summons.id,
                                 .documentName = summons.documentName,
                                 .status = status,
                                 .detail = std::move(detail),
                                 .processedAt = HearingCalendarRecord::wholeSecond(QDateTime::currentDateTimeUtc())};
}

} // namespace

// Decides whether a manual retry is possible. An unsuccessful record does not count against a
// summons, so a failed hearing can be tried again, while a running download, archive, sync,
// processing or scan blocks it. The write itself does not make this check, which lets the archive
// scan write while its own flag is set.
bool DeliveryStore::canWriteHearingCalendar(const DeliveryTask &task) const
{
    if (m_activeDownloadTaskID || m_activeArchiveTaskID || m_isProcessingDeliveries || m_isScanningArchivedSummons
        || m_syncState.kind == DeliverySyncState::Kind::syncing)
        return false;
    const QList<HearingCalendarRecord> records = task.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>());
    const QList<CourtSummonsInformation> summonses = task.summons.value_or(QList<CourtSummonsInformation>());
    return std::any_of(summonses.cbegin(), summonses.cend(), [&](const CourtSummonsInformation &summons) {
        return summons.isReadyForCalendar() && !hasSuccessfulRecord(records, summons.id);
    });
}

// Stricter than the retry check: any record, even a failed one, means the hearing was already
// attempted. A ready summons whose only record is failed can thus be retried by hand, but is not
// picked up here.
bool DeliveryStore::hasUnwrittenReadySummons(const DeliveryTask &task)
{
    if ((task.status != DeliveryTaskStatus::downloaded && task.status != DeliveryTaskStatus::completed)
        || task.manualReviewLocked)
        return false;
    const QList<HearingCalendarRecord> records = task.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>());
    const QList<CourtSummonsInformation> summonses = task.summons.value_or(QList<CourtSummonsInformation>());
    return std::any_of(summonses.cbegin(), summonses.cend(), [&](const CourtSummonsInformation &summons) {
        return summons.isReadyForCalendar()
               && std::none_of(records.cbegin(), records.cend(), [&](const HearingCalendarRecord &record) {
                      return record.summonsID == summons.id;
                  });
    });
}

QCoro::Task<> DeliveryStore::retryHearingCalendar(QUuid taskID)
{
    const qsizetype index = indexOfTask(taskID);
    // The index test must come first, because at() requires a valid index.
    if (index < 0 || !canWriteHearingCalendar(m_tasks.at(index)))
        co_return;
    co_await whileAlive(writeHearingCalendar(taskID));
}

// Turns an exception into a record and an audit outcome. Conditions that need the user's action
// are audited as stopped with a status of their own; other errors, including foreign exception
// types, keep the failed defaults.
DeliveryStore::HearingCalendarFailure DeliveryStore::hearingCalendarFailureRecord(const CourtSummonsInformation &summons,
                                                                                  const std::exception &error)
{
    HearingCalendarWriteStatus status = HearingCalendarWriteStatus::failed;
    AuditOutcome outcome = AuditOutcome::failed;
    if (const auto *calendarError = dynamic_cast<const HearingCalendarServiceError *>(&error)) {
        switch (calendarError->errorCase()) {
        case HearingCalendarServiceError::Case::permissionRequired:
            status = HearingCalendarWriteStatus::permissionRequired;
            outcome = AuditOutcome::stopped;
            break;
        case HearingCalendarServiceError::Case::iCloudAccountUnavailable:
            status = HearingCalendarWriteStatus::calendarUnavailable;
            outcome = AuditOutcome::stopped;
            break;
        case HearingCalendarServiceError::Case::invalidHearingInformation:
            status = HearingCalendarWriteStatus::needsReview;
            outcome = AuditOutcome::stopped;
            break;
        // Listed without a default label so that compilers can warn when a new case is not
        // handled.
        case HearingCalendarServiceError::Case::readBackFailed:
        case HearingCalendarServiceError::Case::calendarCreationFailed:
        case HearingCalendarServiceError::Case::saveFailed:
        case HearingCalendarServiceError::Case::verificationFailed:
            break;
        }
    }
    return {.record = recordFor(summons, status, localizedDescription(error)), .outcome = outcome};
}

QCoro::Task<> DeliveryStore::writeHearingCalendar(QUuid taskID)
{
    const qsizetype index = indexOfTask(taskID);
    if (index < 0)
        co_return;
    // A copy, since the list may change during the awaits below and a reference into it could
    // dangle.
    const DeliveryTask copy = m_tasks.at(index);
    const QList<CourtSummonsInformation> summonses = copy.summons.value_or(QList<CourtSummonsInformation>());
    if (std::none_of(summonses.cbegin(), summonses.cend(),
                     [](const CourtSummonsInformation &summons) { return summons.isReadyForCalendar(); }))
        co_return;

    // At most one request per write; the reading after it holds for the whole write.
    if (calendarAuthorizationStatus() != CalendarAuthorizationStatus::fullAccess) {
        co_await whileAlive(requestCalendarAccess());
    }
    // Read again because the request may have changed the status; without full access the loop
    // still runs and records why each hearing was not written.
    const bool fullAccess = calendarAuthorizationStatus() == CalendarAuthorizationStatus::fullAccess;

    const QList<HearingCalendarRecord> existing = copy.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>());
    QSet<QUuid> notReadyIDs;
    for (const CourtSummonsInformation &summons : summonses) {
        if (!summons.isReadyForCalendar())
            notReadyIDs.insert(summons.id);
    }
    // Keeps successes and the records of summonses that are not ready. Given A created, B failed
    // and C needing review, with A and B ready, A and C are carried over; B's record is dropped
    // and the loop writes a new one. Unsuccessful records of summonses no longer in the task
    // disappear as well.
    QList<HearingCalendarRecord> records;
    for (const HearingCalendarRecord &record : existing) {
        if (isSuccessful(record.status) || notReadyIDs.contains(record.summonsID))
            records.append(record);
    }

    const std::shared_ptr<HearingCalendarServicing> service = m_services.hearingCalendarService;
    for (const CourtSummonsInformation &summons : summonses) {
        if (!summons.isReadyForCalendar() || hasSuccessfulRecord(existing, summons.id))
            continue;
        HearingCalendarRecord record;
        // These defaults describe a hearing that was not written; only a successful write changes
        // the kind.
        AuditEventKind kind = AuditEventKind::hearingCalendarFailed;
        AuditOutcome outcome = AuditOutcome::stopped;
        if (fullAccess) {
            Q_ASSERT(service);
            std::optional<HearingCalendarWriteResult> written;
            // Holds the error's result beyond the handler, because co_await is not allowed inside
            // a catch block and the audit below awaits. When written is empty, failure is set, so
            // the else branch may dereference it.
            std::optional<HearingCalendarFailure> failure;
            try {
                QCoro::Task<HearingCalendarWriteResult> adding =
                    service->addHearingEvent(summons, copy.receivedAt, copy.originalURL);
                written = co_await whileAlive(adding);
            } catch (const std::exception &error) {
                failure = hearingCalendarFailureRecord(summons, error);
            }
            if (written) {
                const bool created = written->outcome == HearingCalendarWriteResult::Outcome::created;
                record = recordFor(summons,
                                   created ? HearingCalendarWriteStatus::created
                                           : HearingCalendarWriteStatus::alreadyExists,
                                   created ? createdDetail(written->calendarSource) : alreadyExistsDetail);
                record.eventIdentifier = written->eventIdentifier;
                record.calendarName = written->calendarName;
                record.calendarSource = written->calendarSource;
                kind = created ? AuditEventKind::hearingCalendarCreated : AuditEventKind::hearingCalendarDeduplicated;
                outcome = AuditOutcome::succeeded;
            } else {
                record = failure->record;
                outcome = failure->outcome;
            }
        } else {
            // The connection's detail is used for these three kinds only; in other states the
            // fixed text explains that access is still undecided.
            const ServiceConnectionState &connection = m_calendarConnectionState;
            const bool hasDetail = connection.kind == ServiceConnectionState::Kind::available
                                   || connection.kind == ServiceConnectionState::Kind::permissionRequired
                                   || connection.kind == ServiceConnectionState::Kind::failed;
            record = recordFor(summons, HearingCalendarWriteStatus::permissionRequired,
                               hasDetail ? connection.detail : accessNotDecidedDetail);
        }
        // Removing before appending leaves one record per summons, even if an identifier occurs
        // twice among the summonses.
        records.removeIf([&](const HearingCalendarRecord &old) { return old.summonsID == summons.id; });
        records.append(record);

        // Each outcome is audited as soon as it is known, ahead of the single save after the loop.
        // The summons' case number replaces the task's here.
        AuditEvent event = makeTaskAuditEvent(kind, outcome, copy);
        event.caseNumber = summons.caseNumber;
        event.documentName = summons.documentName;
        co_await whileAlive(appendAudit(event));
    }

    // Orders the records by document name; being stable, the sort keeps records with equal names
    // in the order they were added.
    std::stable_sort(records.begin(), records.end(), [](const HearingCalendarRecord &first, const HearingCalendarRecord &second) {
        return compareLikeFileNames(first.documentName, second.documentName) < 0;
    });

    // Only the records change; whatever else happened to the task meanwhile stays.
    if (indexOfTask(taskID) < 0)
        co_return;
    const TaskListChange storeRecords
        = changingTask(taskID, [records](DeliveryTask &task) { task.hearingCalendarRecords = records; });
    QCoro::Task<std::optional<QString>> commit = commitTasksAfterSave(storeRecords);
    // An empty optional means the save succeeded; otherwise it carries the error text.
    const std::optional<QString> failure = co_await whileAlive(commit);
    if (!failure)
        co_return;
    m_syncState = DeliverySyncState::failed(QStringLiteral("开庭日历状态保存失败：") + *failure);
    publish();
}
