/*
 * These tests follow a task's documents through summons recognition, the saving of the result, the
 * calendar write and the record and audit event that come out of it. They compare the published
 * tasks with the saved file, the calendar's events, the access prompts shown and the audit log, so
 * that a step which is skipped or repeated shows up. Two wrapping services delay their calls by a
 * turn of the event loop, which lets a task disappear while the store waits. Two tables at the end
 * cover the record made for each error and the states in which a retry does nothing.
 */
#include "common/AwaitTask.h"
#include "HearingStoreFixture.h"

#include "common/TestSupport.h"
#include "hearing/CourtSummonsRecognizing.h"
#include "hearing/HearingCalendarServiceError.h"
#include "hearing/HearingCalendarServicing.h"
#include "model/HearingCalendarFormatting.h"

#include <QCoroTimer>
#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace {

// The full text of a successful write, also used to build a success stored by an earlier run.
const QString createdDetail = QStringLiteral("已写入 iCloud“开庭”日历，并设置提前7天、提前1天提醒；保存后已回读校验。");
const QString caseNumber = QStringLiteral("（2024）京0105民初12345号");

// Wall-clock time in the zone of the hearing calendar, not of the machine, so the tests give the
// same result wherever they run.
QDateTime marchFifth(int hour, int minute)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute), HearingCalendarFormatting::calendar().timeZone);
}

// The parts of an audit event that a test can predict for a whole list; ids are checked separately
// where they matter.
struct AuditSummary {
    AuditEventKind kind;
    AuditOutcome outcome;
    QString documentName;

    // Compares every member, so a field added later takes part in the comparisons by itself.
    bool operator==(const AuditSummary &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the type. Failures then print readable text instead of raw bytes.
void PrintTo(const AuditSummary &event, std::ostream *stream)
{
    *stream << rawValue(event.kind).toStdString() << '/' << rawValue(event.outcome).toStdString() << '/'
            << event.documentName.toStdString();
}

// Keeps the log's order, so comparing the result also checks the sequence of steps. An event
// without a document gets an empty name.
QList<AuditSummary> summaries(const QList<AuditEvent> &events)
{
    QList<AuditSummary> result;
    for (const AuditEvent &event : events)
        result.append({event.kind, event.outcome, event.documentName.value_or(QString())});
    return result;
}

// Adds to the shared fixture a task with real staged documents and short ways to read a task back
// from the store.
class HearingWorkflowTest : public HearingStoreFixture
{
protected:
    // A downloaded task whose staged documents are a complaint and a summons for `number`.
    DeliveryTask downloadedTask(int second, const QString &number, const QStringList &summons)
    {
        DeliveryTask task = makeTask(second, DeliveryTaskStatus::downloaded);
        task.caseNumber = number;
        // The order matters: tests find the summons at index 1, after the complaint, which must
        // not be taken for one.
        task.documents = {
            writeDocument(stagingFolder(task) + QStringLiteral("/起诉状.pdf"), complaintLines(number)),
            writeDocument(stagingFolder(task) + QStringLiteral("/传票.pdf"), summons),
        };
        return task;
    }

    // Returns a copy of the task as the store has it now; a copy taken before an operation would
    // not show its results.
    DeliveryTask current(const DeliveryStore &store, const QUuid &id) const
    {
        const std::optional<DeliveryTask> found = store.task(id);
        // ASSERT_TRUE cannot be used in a function that returns a value. A missing task therefore
        // fails here and a default one is returned, instead of an empty optional being
        // dereferenced.
        EXPECT_TRUE(found.has_value());
        return found.value_or(DeliveryTask{});
    }

    QList<HearingCalendarRecord> recordsOf(const DeliveryStore &store, const QUuid &id) const
    {
        // A task without a list and one with an empty list look the same to the callers, which
        // then check the size.
        return current(store, id).hearingCalendarRecords.value_or(QList<HearingCalendarRecord>());
    }
};

// The full successful path, from staged files to one verified event, followed by a second
// recognition that must add no event.
TEST_F(HearingWorkflowTest, DownloadedSummonsBecomesAVerifiedEventWithItsRecordAndAudit)
{
    const DeliveryTask task = downloadedTask(1, caseNumber, summonsLines(caseNumber));
    const auto store = makeStore({task});

    // This one call also writes the calendar: no separate write is requested before the records
    // and events are checked below.
    const QList<CourtSummonsInformation> summonses = awaitTask(store->recognizeSummons(task.id));

    // Two documents went in and only the summons comes out.
    ASSERT_EQ(summonses.size(), 1);
    const CourtSummonsInformation &summons = summonses.first();
    // The summons takes over its document's id, which is how repeated recognition of the same file
    // finds the existing record again.
    EXPECT_EQ(summons.id, task.documents.at(1).id);
    EXPECT_EQ(summons.caseNumber, caseNumber);
    EXPECT_EQ(summons.startAt, marchFifth(14, 30));
    EXPECT_EQ(current(*store, task.id).summons, summonses);

    // The one prompt of this write granted access, and the hearing went in and was read back.
    EXPECT_EQ(prompt->suggestions().size(), 1);
    EXPECT_EQ(store->calendarConnectionState().kind, ServiceConnectionState::Kind::available);
    // Granting access at the prompt also switches the setting on.
    EXPECT_TRUE(store->settings().calendarWriteEnabled);
    const QList<HearingCalendarRecord> records = recordsOf(*store, task.id);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().summonsID, summons.id);
    EXPECT_EQ(records.first().documentName, QStringLiteral("传票.pdf"));
    EXPECT_EQ(records.first().status, HearingCalendarWriteStatus::created);
    EXPECT_EQ(records.first().detail, createdDetail);
    EXPECT_EQ(records.first().calendarName, QStringLiteral("开庭"));
    EXPECT_EQ(records.first().calendarSource, QStringLiteral("iCloud"));
    // Times are kept in whole seconds.
    EXPECT_EQ(records.first().processedAt.time().msec(), 0);
    const QList<QByteArray> events = calendarEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(records.first().eventIdentifier.value_or(QString()).endsWith(QStringLiteral(".ics")));
    // The hearing is at 14:30 in the calendar's zone, eight hours ahead of UTC, so the event
    // starts at 06:30Z.
    EXPECT_TRUE(events.first().contains("DTSTART:20240305T063000Z")) << events.first().toStdString();
    // The only summons now has a success, so there is nothing left to offer.
    EXPECT_FALSE(store->canWriteHearingCalendar(current(*store, task.id)));

    // Saved as published, and audited once per step with the summons' own case number.
    EXPECT_EQ(savedTasks(), store->tasks());
    // Read once here; the log is read again after the second recognition, when it has grown.
    const QList<AuditEvent> log = auditLog();
    EXPECT_EQ(summaries(log),
              (QList<AuditSummary>{{AuditEventKind::summonsRecognized, AuditOutcome::succeeded, QStringLiteral("传票.pdf")},
                                   {AuditEventKind::hearingCalendarCreated, AuditOutcome::succeeded,
                                    QStringLiteral("传票.pdf")}}));
    for (const AuditEvent &event : log) {
        EXPECT_EQ(event.taskID, task.id);
        EXPECT_EQ(event.messageRowID, task.messageID);
        EXPECT_EQ(event.caseNumber, caseNumber);
    }

    // Recognising the same documents again keeps the record and writes no second event.
    EXPECT_EQ(awaitTask(store->recognizeSummons(task.id)), summonses);
    EXPECT_EQ(recordsOf(*store, task.id), records);
    EXPECT_EQ(calendarEvents().size(), 1);
    // The two earlier events plus one more recognition. A third event of the calendar kind would
    // mean that the hearing was handled again.
    EXPECT_EQ(summaries(auditLog()).size(), 3);
    EXPECT_EQ(auditLog().last().kind, AuditEventKind::summonsRecognized);
}

// Two deliveries of the same hearing must share one event, although each task keeps its own
// record.
TEST_F(HearingWorkflowTest, SameHearingInASecondDeliveryReusesTheEvent)
{
    const DeliveryTask first = downloadedTask(1, caseNumber, summonsLines(caseNumber));
    // Same text but a separate task and separate documents, so the summons ids differ and only
    // title and start time can reveal the duplicate.
    const DeliveryTask second = downloadedTask(2, caseNumber, summonsLines(caseNumber));
    const auto store = makeStore({first, second});

    awaitTask(store->recognizeSummons(first.id));
    // Has to run after the first recognition has finished, since it is the first event that the
    // second one finds.
    awaitTask(store->recognizeSummons(second.id));

    const QList<HearingCalendarRecord> firstRecords = recordsOf(*store, first.id);
    const QList<HearingCalendarRecord> secondRecords = recordsOf(*store, second.id);
    ASSERT_EQ(firstRecords.size(), 1);
    ASSERT_EQ(secondRecords.size(), 1);
    EXPECT_EQ(secondRecords.first().status, HearingCalendarWriteStatus::alreadyExists);
    EXPECT_EQ(secondRecords.first().detail, QStringLiteral("同标题和开庭时间的日程已存在，已复用该日程并回读校验。"));
    // The second record points to the event of the first, not to a new one.
    EXPECT_EQ(secondRecords.first().eventIdentifier, firstRecords.first().eventIdentifier);
    EXPECT_EQ(calendarEvents().size(), 1);
    // Reuse counts as a success but has its own audit kind, so the log tells it from a creation.
    EXPECT_EQ(auditLog().last().kind, AuditEventKind::hearingCalendarDeduplicated);
    EXPECT_EQ(auditLog().last().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(auditLog().last().taskID, second.id);
}

// A summons without a hearing time must stop before the calendar is touched at all, yet still
// leave a trace for the user.
TEST_F(HearingWorkflowTest, SummonsThatNeedsReviewGetsItsReasonAndNoEventOrPrompt)
{
    const DeliveryTask task = downloadedTask(1, caseNumber, summonsLinesWithoutTime(caseNumber));
    const auto store = makeStore({task});

    const QList<CourtSummonsInformation> summonses = awaitTask(store->recognizeSummons(task.id));

    ASSERT_EQ(summonses.size(), 1);
    // The same sentence must appear on the summons and as the detail of its record.
    const QString reason = QStringLiteral("传票缺少明确的开庭日期和时间，未自动写入日历。");
    EXPECT_EQ(summonses.first().reviewReason, reason);
    const QList<HearingCalendarRecord> records = recordsOf(*store, task.id);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().status, HearingCalendarWriteStatus::needsReview);
    EXPECT_EQ(records.first().detail, reason);
    EXPECT_EQ(records.first().eventIdentifier, std::nullopt);
    EXPECT_EQ(summaries(auditLog()),
              (QList<AuditSummary>{{AuditEventKind::summonsReviewRequired, AuditOutcome::stopped, QStringLiteral("传票.pdf")}}));
    EXPECT_TRUE(prompt->suggestions().isEmpty());
    // Not even the connection was tried, since no summons was ready to be written.
    EXPECT_EQ(store->calendarConnectionState(), ServiceConnectionState::notChecked());
    EXPECT_TRUE(calendarEvents().isEmpty());
    // A retry could not help here: the start time is still missing, so the action is not offered.
    EXPECT_FALSE(store->canWriteHearingCalendar(current(*store, task.id)));
}

// Declining is a lasting answer: later attempts must fail quietly instead of asking again.
TEST_F(HearingWorkflowTest, DeclinedAccessRecordsPermissionRequiredAndDoesNotAskAgain)
{
    // An empty answer stands for a declined prompt. It must be set before the recognition, which
    // is what triggers the prompt.
    prompt->setAnswer(std::nullopt);
    const DeliveryTask task = downloadedTask(1, caseNumber, summonsLines(caseNumber));
    const auto store = makeStore({task});

    awaitTask(store->recognizeSummons(task.id));

    QList<HearingCalendarRecord> records = recordsOf(*store, task.id);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().status, HearingCalendarWriteStatus::permissionRequired);
    EXPECT_EQ(records.first().detail, QStringLiteral("未授予日历完全访问，请在日历账户中允许"));
    // The recognition itself succeeded and was logged first, so only the last event tells of the
    // refused write.
    EXPECT_EQ(summaries(auditLog()).last(),
              (AuditSummary{AuditEventKind::hearingCalendarFailed, AuditOutcome::stopped, QStringLiteral("传票.pdf")}));
    EXPECT_TRUE(calendarEvents().isEmpty());
    // Unlike a summons needing review, this one is complete and only lacks permission, so a retry
    // stays available.
    EXPECT_TRUE(store->canWriteHearingCalendar(current(*store, task.id)));

    // The refusal is remembered: the retry shows no prompt and records the denial.
    awaitTask(store->retryHearingCalendar(task.id));
    // Still the single prompt from the first attempt.
    EXPECT_EQ(prompt->suggestions().size(), 1);
    records = recordsOf(*store, task.id);
    // The retry replaces the record of the same summons rather than adding one; the new detail
    // shows that it was rewritten.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().status, HearingCalendarWriteStatus::permissionRequired);
    EXPECT_EQ(records.first().detail, QStringLiteral("日历访问已被拒绝，请在日历账户中重新允许"));
    EXPECT_EQ(savedTasks(), store->tasks());
}

// Separates a rejected password from a refusal by the user: only the refusal is remembered.
TEST_F(HearingWorkflowTest, RetryAfterARejectedSignInWritesTheHearing)
{
    // A wrong password grants nothing and decides nothing, so the retry asks once more.
    CalDAVAccount wrong = account();
    // Everything but the password stays valid, so the sign-in is the only thing that can fail.
    wrong.password = QStringLiteral("wrong");
    prompt->setAnswer(wrong);
    const DeliveryTask task = downloadedTask(1, caseNumber, summonsLines(caseNumber));
    const auto store = makeStore({task});
    awaitTask(store->recognizeSummons(task.id));
    ASSERT_EQ(recordsOf(*store, task.id).size(), 1);
    EXPECT_EQ(recordsOf(*store, task.id).first().status, HearingCalendarWriteStatus::permissionRequired);
    EXPECT_EQ(recordsOf(*store, task.id).first().detail, QStringLiteral("日历服务器拒绝了该账户的密码，未授予日历完全访问"));

    // The answer is changed between the two attempts; the retry can succeed only if it really asks
    // again.
    prompt->setAnswer(account());
    awaitTask(store->retryHearingCalendar(task.id));

    EXPECT_EQ(prompt->suggestions().size(), 2);
    const QList<HearingCalendarRecord> records = recordsOf(*store, task.id);
    // The earlier failure is replaced by the success and does not remain beside it.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().status, HearingCalendarWriteStatus::created);
    EXPECT_EQ(calendarEvents().size(), 1);
    EXPECT_FALSE(store->canWriteHearingCalendar(current(*store, task.id)));
    EXPECT_EQ(auditLog().last().kind, AuditEventKind::hearingCalendarCreated);
}

// Mixes finished, failed, unready and orphaned entries in one task, to show which records a write
// keeps, replaces or drops.
TEST_F(HearingWorkflowTest, WriteKeepsSuccessesRetriesFailuresAndSortsByName)
{
    // An old date marks the prepared records, so a record that was needlessly rewritten would no
    // longer compare equal.
    const QDateTime earlier = QDateTime(QDate(2024, 2, 1), QTime(8, 0), QTimeZone::utc());
    // The review reason depends on the start time: without a time the summons is one that needs
    // review, with a time it is ready.
    auto summonsNamed = [](const char *name, std::optional<QDateTime> startAt) {
        return CourtSummonsInformation{.id = QUuid::createUuid(),
                                       .documentName = utf8(name),
                                       .caseNumber = caseNumber,
                                       .startAt = startAt,
                                       .reviewReason = startAt ? std::nullopt
                                                               : std::optional(utf8("传票缺少明确的开庭日期和时间，未自动写入日历。"))};
    };
    auto record = [&](const QUuid &id, const char *name, HearingCalendarWriteStatus status) {
        return HearingCalendarRecord{.summonsID = id, .documentName = utf8(name), .status = status,
                                     .detail = QStringLiteral("旧记录"), .processedAt = earlier};
    };
    // Of the three summonses, this is the only one that is both ready and without a success, so it
    // is the only one to be sent.
    const CourtSummonsInformation failedBefore = summonsNamed("传票10.pdf", marchFifth(9, 0));
    const CourtSummonsInformation written = summonsNamed("传票2.pdf", marchFifth(10, 0));
    const CourtSummonsInformation needsReview = summonsNamed("传票3.pdf", std::nullopt);
    // These two ids belong to no summons of the task, like records left over from documents that
    // have since been removed.
    const QUuid removedWritten = QUuid::createUuid();
    const QUuid removedFailed = QUuid::createUuid();
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::completed);
    task.summons = QList<CourtSummonsInformation>{failedBefore, written, needsReview};
    // Listed out of name order on purpose, so that the sorting has something to do.
    task.hearingCalendarRecords = QList<HearingCalendarRecord>{
        record(failedBefore.id, "传票10.pdf", HearingCalendarWriteStatus::failed),
        record(removedFailed, "传票0.pdf", HearingCalendarWriteStatus::failed),
        record(written.id, "传票2.pdf", HearingCalendarWriteStatus::created),
        record(needsReview.id, "传票3.pdf", HearingCalendarWriteStatus::needsReview),
        record(removedWritten, "传票1.pdf", HearingCalendarWriteStatus::alreadyExists),
    };
    const auto store = makeStore({task});

    awaitTask(store->writeHearingCalendar(task.id));

    // Only the summons without a success went to the calendar; the list is in file-name order.
    const QList<HearingCalendarRecord> records = recordsOf(*store, task.id);
    QStringList names;
    for (const HearingCalendarRecord &each : records)
        names.append(each.documentName);
    // Numbers in names sort by value, so 10 comes after 3; plain text order would put it right
    // after 1. The orphaned failure "传票0.pdf" is dropped, while the orphaned success "传票1.pdf"
    // stays because its event may still exist.
    EXPECT_EQ(names, (QStringList{utf8("传票1.pdf"), utf8("传票2.pdf"), utf8("传票3.pdf"), utf8("传票10.pdf")}));
    ASSERT_EQ(records.size(), 4);
    // These three compare whole records, including the old time and detail: result 0 was input 4,
    // result 1 was input 2 and result 2 was input 3.
    EXPECT_EQ(records.at(0), task.hearingCalendarRecords->at(4));
    EXPECT_EQ(records.at(1), task.hearingCalendarRecords->at(2));
    EXPECT_EQ(records.at(2), task.hearingCalendarRecords->at(3));
    EXPECT_EQ(records.at(3).status, HearingCalendarWriteStatus::created);
    EXPECT_EQ(records.at(3).summonsID, failedBefore.id);
    EXPECT_EQ(calendarEvents().size(), 1);
    // No recognition is logged, since the write starts from the summonses already stored.
    EXPECT_EQ(summaries(auditLog()),
              (QList<AuditSummary>{{AuditEventKind::hearingCalendarCreated, AuditOutcome::succeeded, utf8("传票10.pdf")}}));
    EXPECT_EQ(savedTasks(), store->tasks());
}

// Saving comes before publishing, auditing and the calendar, so a failure there must leave all of
// them untouched.
TEST_F(HearingWorkflowTest, FailedSaveKeepsTheOldSummonsAndWritesNothing)
{
    const DeliveryTask task = downloadedTask(1, caseNumber, summonsLines(caseNumber));
    // A folder in the task file's place: the new list cannot take its place.
    ASSERT_TRUE(QDir().mkpath(folders.taskFile()));
    const auto store = makeStore({task});

    // The documents can be read, but a result that was not saved is not returned either.
    EXPECT_TRUE(awaitTask(store->recognizeSummons(task.id)).isEmpty());

    EXPECT_EQ(store->syncState().kind, DeliverySyncState::Kind::failed);
    // Only the prefix is compared, because the rest comes from the system's own error text.
    EXPECT_TRUE(store->syncState().detail.startsWith(QStringLiteral("传票识别结果保存失败：")))
        << store->syncState().detail.toStdString();
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
    EXPECT_TRUE(auditLog().isEmpty());
    EXPECT_TRUE(prompt->suggestions().isEmpty());
    EXPECT_TRUE(calendarEvents().isEmpty());
}

// Finding no summons is not a reason to erase one: earlier results, and the record of an event
// already written, must survive.
TEST_F(HearingWorkflowTest, DocumentsWithoutASummonsKeepWhatEarlierRecognitionStored)
{
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::downloaded);
    task.documents = {writeDocument(stagingFolder(task) + QStringLiteral("/起诉状.pdf"), complaintLines(caseNumber))};
    // Its id matches no document of the task, so the stored summons cannot come from this run.
    const CourtSummonsInformation earlier{.id = QUuid::createUuid(), .documentName = QStringLiteral("传票.pdf")};
    task.summons = QList<CourtSummonsInformation>{earlier};
    task.hearingCalendarRecords = QList<HearingCalendarRecord>{
        {.summonsID = earlier.id, .documentName = earlier.documentName, .status = HearingCalendarWriteStatus::created,
         .detail = createdDetail, .processedAt = QDateTime(QDate(2024, 2, 1), QTime(8, 0), QTimeZone::utc())}};
    const auto store = makeStore({task});

    // The return value covers this run only, so it is empty although the task still holds a
    // summons.
    EXPECT_TRUE(awaitTask(store->recognizeSummons(task.id)).isEmpty());
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
    EXPECT_TRUE(auditLog().isEmpty());
}

// Removes the task from an in-memory store, where the removal is committed at once.
void removeTask(DeliveryStore &store, const QUuid &taskID)
{
    // A QCoro task starts running at once, and with an in-memory store it has nothing to wait for,
    // so it is finished when this call returns.
    QCoro::Task<std::optional<QString>> removal =
        DeliveryStoreTestAccess::commitTasksAfterSave(store, [taskID](QList<DeliveryTask> &tasks) {
            tasks.removeIf([&](const DeliveryTask &task) { return task.id == taskID; });
        });
    // If the removal were still pending here, the waiting store could go on while the task was
    // still present, and the test would prove nothing.
    EXPECT_TRUE(removal.isReady());
}

// The live recognizer, asked only on a later turn of the event loop, after `meanwhile` has run once: the
// store surely waits for the recognition then, however fast the reading is.
class RecognizerAskedLater final : public CourtSummonsRecognizing
{
public:
    // Takes the service it replaces, so the result is a real recognition and only its timing is
    // changed.
    RecognizerAskedLater(std::shared_ptr<CourtSummonsRecognizing> recognizer, std::function<void()> meanwhile)
        : m_recognizer(std::move(recognizer)), m_meanwhile(std::move(meanwhile))
    {
    }

    // The arguments are taken by value because the coroutine suspends before it uses them;
    // references could outlive what they refer to.
    QCoro::Task<QList<CourtSummonsInformation>> recognize(QList<DeliveryDocument> documents,
                                                          std::optional<QString> caseNumber,
                                                          std::optional<QString> courtName) override
    {
        // Even a wait of zero goes through the event loop, so the caller is suspended before
        // anything is read.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // The exchange empties the member before the call, so the action runs once even if the
        // recognizer is asked again.
        if (const std::function<void()> meanwhile = std::exchange(m_meanwhile, {}))
            meanwhile();
        co_return co_await m_recognizer->recognize(std::move(documents), std::move(caseNumber), std::move(courtName));
    }

private:
    std::shared_ptr<CourtSummonsRecognizing> m_recognizer;
    std::function<void()> m_meanwhile;
};

// The live calendar service, asked only on a later turn of the event loop, after `meanwhile` has run once.
class CalendarServiceAskedLater final : public HearingCalendarServicing
{
public:
    // Wraps the service in use in the same way, so a real event still reaches the calendar after
    // the interruption.
    CalendarServiceAskedLater(std::shared_ptr<HearingCalendarServicing> service, std::function<void()> meanwhile)
        : m_service(std::move(service)), m_meanwhile(std::move(meanwhile))
    {
    }

    QCoro::Task<HearingCalendarWriteResult> addHearingEvent(CourtSummonsInformation summons, QDateTime receivedAt,
                                                            std::optional<QString> deliveryLink) override
    {
        // Suspends the store in the middle of its write, which is the moment at which the task has
        // to vanish.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // Runs before the request is passed on, so the task is already gone when the event is
        // created.
        if (const std::function<void()> meanwhile = std::exchange(m_meanwhile, {}))
            meanwhile();
        co_return co_await m_service->addHearingEvent(std::move(summons), std::move(receivedAt),
                                                      std::move(deliveryLink));
    }

private:
    std::shared_ptr<HearingCalendarServicing> m_service;
    std::function<void()> m_meanwhile;
};

// The recognition finishes for a task that no longer exists; its result must be dropped and not
// bring the task back.
TEST_F(HearingWorkflowTest, TaskRemovedDuringRecognitionIsNotRecreated)
{
    const DeliveryTask task = downloadedTask(1, caseNumber, summonsLines(caseNumber));
    const DeliveryTask other = makeTask(2);
    // The services are prepared before the store exists, so the callback refers to this pointer,
    // which is filled in afterwards.
    DeliveryStore *made = nullptr;
    adjustServices = [&](DeliveryStoreServices &services) {
        // The existing recognizer is read as an argument before the assignment replaces it, so the
        // wrapper holds the original.
        services.summonsRecognizer = std::make_shared<RecognizerAskedLater>(
            services.summonsRecognizer, [&] { removeTask(*made, task.id); });
    };
    // The removal must complete at once, which is why this store does not save to the task file.
    const auto store = makeStore({task, other}, false);
    // Must be set before the recognition below, as the callback dereferences it.
    made = store.get();

    EXPECT_TRUE(awaitTask(store->recognizeSummons(task.id)).isEmpty());

    // The second task shows that only the removed one is missing and that the list was not simply
    // emptied.
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{other});
    EXPECT_TRUE(auditLog().isEmpty());
    EXPECT_TRUE(calendarEvents().isEmpty());
}

// Once the event is in the calendar the change is real, so it must be audited even though there is
// no task left to hold its record.
TEST_F(HearingWorkflowTest, TaskRemovedDuringTheCalendarWriteKeepsItsEventAndAudit)
{
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::completed);
    // Stored complete with number and time, so the write can start without a recognition first.
    task.summons = QList<CourtSummonsInformation>{{.id = QUuid::createUuid(), .documentName = QStringLiteral("传票.pdf"),
                                                    .caseNumber = caseNumber, .startAt = marchFifth(9, 0)}};
    const DeliveryTask other = makeTask(2);
    DeliveryStore *made = nullptr;
    adjustServices = [&](DeliveryStoreServices &services) {
        services.hearingCalendarService = std::make_shared<CalendarServiceAskedLater>(
            services.hearingCalendarService, [&] { removeTask(*made, task.id); });
    };
    const auto store = makeStore({task, other}, false);
    made = store.get();
    // Access is settled beforehand, so the interruption falls within the calendar write and not
    // within a prompt.
    awaitTask(store->requestCalendarAccess());
    ASSERT_TRUE(store->settings().calendarWriteEnabled);

    awaitTask(store->writeHearingCalendar(task.id));

    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{other});
    EXPECT_EQ(calendarEvents().size(), 1);
    EXPECT_EQ(summaries(auditLog()),
              (QList<AuditSummary>{{AuditEventKind::hearingCalendarCreated, AuditOutcome::succeeded, utf8("传票.pdf")}}));
}

// The store's failure record for each error the calendar service may throw, and for a foreign one.
struct FailureRow {
    const char *name;
    std::function<void()> raise;
    HearingCalendarWriteStatus status;
    AuditOutcome outcome;
    const char *detail;
};

void PrintTo(const FailureRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Taking the case as a template argument gives a plain function for each error, which the table
// can name without a lambda.
template<HearingCalendarServiceError::Case errorCase>
void raiseCalendarError()
{
    // Every case carries the same extra text, so the table also shows which messages include it:
    // only those for a failed save and a failed verification.
    throw HearingCalendarServiceError(errorCase, QStringLiteral("细节"));
}

using Case = HearingCalendarServiceError::Case;

// Outcomes follow the cause: what the user can settle, such as permission, account or summons
// data, is "stopped", while an attempt that went wrong is "failed". An error of another type
// counts as failed and keeps its own text as the detail.
const FailureRow failureRows[] = {
    {"permissionRequired", raiseCalendarError<Case::permissionRequired>, HearingCalendarWriteStatus::permissionRequired,
     AuditOutcome::stopped, "需要授予日历完全访问，才能查重并自动添加开庭日程。"},
    {"iCloudAccountUnavailable", raiseCalendarError<Case::iCloudAccountUnavailable>,
     HearingCalendarWriteStatus::calendarUnavailable, AuditOutcome::stopped,
     "未找到可用于新建“开庭”日历的 iCloud 日历账户；请先登录 iCloud 并开启日历同步。"},
    {"invalidHearingInformation", raiseCalendarError<Case::invalidHearingInformation>,
     HearingCalendarWriteStatus::needsReview, AuditOutcome::stopped, "传票缺少明确案号或开庭日期时间，未写入日历。"},
    {"readBackFailed", raiseCalendarError<Case::readBackFailed>, HearingCalendarWriteStatus::failed,
     AuditOutcome::failed, "开庭日程保存后无法回读，未确认写入完成。"},
    {"saveFailed", raiseCalendarError<Case::saveFailed>, HearingCalendarWriteStatus::failed, AuditOutcome::failed,
     "开庭日程保存失败：细节"},
    {"verificationFailed", raiseCalendarError<Case::verificationFailed>, HearingCalendarWriteStatus::failed,
     AuditOutcome::failed, "开庭日程回读校验未通过：细节"},
    {"otherError", [] { throw std::runtime_error("network down"); }, HearingCalendarWriteStatus::failed,
     AuditOutcome::failed, "network down"},
};

class HearingFailureRecordTest : public testing::TestWithParam<FailureRow> {};

// The record is built by a static function from a summons and an error, so no store or calendar is
// needed.
TEST_P(HearingFailureRecordTest, MatchesTable)
{
    const FailureRow &row = GetParam();
    const CourtSummonsInformation summons{.id = QUuid::createUuid(), .documentName = QStringLiteral("传票.pdf")};
    try {
        row.raise();
        // Reached only if the row throws nothing; without it such a row would pass unchecked.
        FAIL() << "nothing thrown";
    } catch (const std::exception &error) {
        // Called while the exception is being handled, with the base class reference, so the
        // function itself must tell the calendar's errors from others.
        const DeliveryStore::HearingCalendarFailure failure = DeliveryStore::hearingCalendarFailureRecord(summons, error);
        EXPECT_EQ(failure.record.status, row.status);
        EXPECT_EQ(failure.outcome, row.outcome);
        EXPECT_EQ(failure.record.detail, QString::fromUtf8(row.detail));
        EXPECT_EQ(failure.record.summonsID, summons.id);
        EXPECT_EQ(failure.record.documentName, summons.documentName);
        // No failure may carry an event identifier, not even a failed read-back, since none was
        // confirmed.
        EXPECT_EQ(failure.record.eventIdentifier, std::nullopt);
        EXPECT_EQ(failure.record.processedAt.time().msec(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingFailureRecordTest, testing::ValuesIn(failureRows),
                         [](const testing::TestParamInfo<FailureRow> &info) { return info.param.name; });

// The retry is offered only while no long operation runs and a ready summons lacks a success.
struct RetryRow {
    const char *name;
    std::function<void(DeliveryStore &)> raise;
};

void PrintTo(const RetryRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// The unnamed namespace keeps this table apart from the one of the same name in the guard tests.
// Its rows hold no expected value because every one of them must block the retry.
const RetryRow busyRows[] = {
    {"activeDownload", [](DeliveryStore &s) { DeliveryStoreTestAccess::setActiveDownloadTaskID(s, QUuid::createUuid()); }},
    {"activeArchive", [](DeliveryStore &s) { DeliveryStoreTestAccess::setActiveArchiveTaskID(s, QUuid::createUuid()); }},
    {"processingRun", [](DeliveryStore &s) { DeliveryStoreTestAccess::setProcessing(s, true); }},
    {"scanningSummons", [](DeliveryStore &s) { DeliveryStoreTestAccess::setScanningArchivedSummons(s, true); }},
    {"syncing", [](DeliveryStore &s) { DeliveryStoreTestAccess::setSyncState(s, DeliverySyncState::syncing()); }},
};

class HearingRetryBusyTest : public testing::TestWithParam<RetryRow> {};

// Checks the offer and the action separately: a retry that is called anyway must also do nothing.
TEST_P(HearingRetryBusyTest, RetryDoesNothingWhileBusy)
{
    StoreFolders folders;
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::completed);
    // Complete and without any record, so a busy state is the only thing that can withhold the
    // retry.
    const CourtSummonsInformation summons{.id = QUuid::createUuid(), .documentName = QStringLiteral("传票.pdf"),
                                          .caseNumber = caseNumber, .startAt = marchFifth(9, 0)};
    task.summons = QList<CourtSummonsInformation>{summons};
    const auto store = folders.makeStore({task});
    // Proves that the retry is offered while idle, so the refusal below is due to the raised
    // state.
    ASSERT_TRUE(store->canWriteHearingCalendar(task));

    GetParam().raise(*store);
    EXPECT_FALSE(store->canWriteHearingCalendar(task));
    // Called in spite of the refusal above, as could happen when an operation starts just after
    // the action was offered.
    awaitTask(store->retryHearingCalendar(task.id));
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
    // The audit file was never created, so the blocked retry did not even log an attempt.
    EXPECT_FALSE(QFileInfo::exists(folders.auditFile()));
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingRetryBusyTest, testing::ValuesIn(busyRows),
                         [](const testing::TestParamInfo<RetryRow> &info) { return info.param.name; });

} // namespace
