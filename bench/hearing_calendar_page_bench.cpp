// The calendar page's refresh over 10 000 written hearings: deriving the lists from the tasks, and
// handing them to the schedule model when nothing changed (rows kept in place) and when one hearing
// was added at the top.

#include "ui/calendar/HearingCalendarListing.h"
#include "ui/calendar/HearingScheduleModel.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// Measures the two halves of a calendar refresh separately: turning tasks into a listing, and
// giving a ready list to the model. Tasks and, for the model, both lists are prepared before
// timing. Ids are random on every call, so the lists being compared have to come from the same
// generated tasks for their rows to be recognised as the same.
constexpr int hearingCount = 10000;

DeliveryTask hearingTask(int serial, const QDateTime &now)
{
    const QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));
    const QString caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(serial);
    // Hearings lie an hour apart around now: serial 4999 started an hour ago, 5000 starts exactly
    // now and 5001 in an hour. The record is tied to the summons by its id.
    const CourtSummonsInformation summons{.id = QUuid::createUuid(),
                                          .documentName = QStringLiteral("传票.pdf"),
                                          .caseNumber = caseNumber,
                                          .startAt = now.toTimeZone(shanghai).addSecs(3600LL * (serial - hearingCount / 2)),
                                          .venue = QStringLiteral("第一法庭"),
                                          .courtName = QStringLiteral("北京市朝阳区人民法院")};
    const HearingCalendarRecord record{.summonsID = summons.id,
                                       .documentName = summons.documentName,
                                       .status = HearingCalendarWriteStatus::created,
                                       .detail = QStringLiteral("已写入"),
                                       .processedAt = now};
    return DeliveryTask{.id = QUuid::createUuid(),
                        .messageID = serial,
                        .receivedAt = now,
                        .caseNumber = caseNumber,
                        .status = DeliveryTaskStatus::completed,
                        .summons = QList<CourtSummonsInformation>{summons},
                        .hearingCalendarRecords = QList<HearingCalendarRecord>{record}};
}

QList<DeliveryTask> hearingTasks(const QDateTime &now)
{
    QList<DeliveryTask> tasks;
    for (int serial = 1; serial <= hearingCount; ++serial)
        tasks.append(hearingTask(serial, now));
    return tasks;
}

void deriveLists(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<DeliveryTask> tasks = hearingTasks(now);
    // The term occurs in case numbers 77, 770 to 779 and 7700 to 7799, 111 in all, of which the
    // last hundred lie in the future.
    const QString search = state.range(0) ? QStringLiteral("民初77") : QString();
    for (auto _ : state) {
        const HearingCalendarListing listing = HearingCalendarListing::make(tasks, now, search);
        benchmark::DoNotOptimize(listing.normalizedSelection(std::nullopt));
    }
}
BENCHMARK(deriveLists)->Arg(0)->Arg(1)->ArgNames({"searching"})->Unit(benchmark::kMillisecond);

void refreshModelInPlace(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<DeliveryTask> tasks = hearingTasks(now);
    const QList<HearingCalendarCaseItem> before = HearingCalendarListing::make(tasks, now, {}).upcomingItems;
    // Starts 30 seconds from now, between serial 5000 and serial 5001. It is added after before
    // was derived, so the two lists differ by this hearing.
    tasks.prepend(hearingTask(hearingCount / 2, now.addSecs(30))); // the second upcoming hearing
    const QList<HearingCalendarCaseItem> after = HearingCalendarListing::make(tasks, now, {}).upcomingItems;
    HearingScheduleModel model(false);
    const bool adds = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the starting rows back off the clock. Without this, the second round of the adding
        // case would already hold the new hearing and measure an unchanged refresh.
        model.setItems(before);
        state.ResumeTiming();
        model.setItems(adds ? after : before);
    }
}
BENCHMARK(refreshModelInPlace)->Arg(0)->Arg(1)->ArgNames({"oneAdded"})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
