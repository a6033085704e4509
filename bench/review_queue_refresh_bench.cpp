// The review queue over 1 000 and 10 000 waiting tasks and a case index of 2 000 folders: a refresh after
// a store change (the candidate counts come from the model's cache), a refresh once the case index
// changed (every count worked out again), and the review screen's full refresh. The per_task counter
// shows whether the time grows in step with the tasks.

#include "model/JSONLAuditStore.h"
#include "store/DeliveryStore.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/review/ReviewQueueModel.h"
#include "ui/review/ReviewQueueView.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int folderCount = 2'000;

QString caseNumber(int index)
{
    return QStringLiteral("（2026）京0105民初%1号").arg(index);
}

// Waiting tasks without a delivery link, so they stay in review whatever the index says; every other
// one names its parties, and their case numbers hit the index about half the time.
QList<DeliveryTask> waitingTasks(int taskCount)
{
    const QDateTime newest(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc());
    QList<DeliveryTask> tasks;
    tasks.reserve(taskCount);
    for (int index = 0; index < taskCount; ++index) {
        DeliveryTask task;
        task.id = QUuid::createUuid();
        task.messageID = 200'000 + index;
        task.receivedAt = newest.addSecs(-60 * index);
        task.sender = QStringLiteral("12368");
        task.courtName = QStringLiteral("北京市朝阳区人民法院");
        task.caseNumber = caseNumber(index * 4);
        if (index % 2 == 0)
            task.partyNames = QStringList {QStringLiteral("张三%1").arg(index), QStringLiteral("北京某某科技有限公司")};
        task.status = DeliveryTaskStatus::pendingReview;
        task.reviewReason = QStringLiteral("短信原文中未识别到可用的法院送达链接（该通知无文书可下载）");
        tasks.append(task);
    }
    return tasks;
}

DeliveryStoreServices servicesIn(const QTemporaryDir &folder)
{
    DeliveryStoreServices services;
    services.auditStore = std::make_shared<JSONLAuditStore>(folder.path() + QStringLiteral("/audit-events-v1.jsonl"));
    return services;
}

struct Queue {
    explicit Queue(int taskCount)
        : store(waitingTasks(taskCount), {}, servicesIn(data), false)
        , metrics(ResponsiveLayoutMetrics::forWidth(1400))
    {
        for (int index = 0; index < folderCount; ++index)
            QDir().mkpath(root.path() + QLatin1Char('/') + caseNumber(index * 2) + QStringLiteral(" 张三%1").arg(index));
        QCoro::waitFor(store.chooseCaseRoot(root.path(), false));
    }

    QTemporaryDir data;
    QTemporaryDir root;
    DeliveryStore store;
    LayoutMetricsSource metrics;
};

Queue &queue(int taskCount)
{
    static std::map<int, std::unique_ptr<Queue>> shared;
    std::unique_ptr<Queue> &queue = shared[taskCount];
    if (!queue)
        queue = std::make_unique<Queue>(taskCount);
    return *queue;
}

void countPerTask(benchmark::State &state)
{
    state.counters["per_task"] = benchmark::Counter(double(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
}

void BM_RefreshAfterStoreChange(benchmark::State &state)
{
    Queue &shared = queue(int(state.range(0)));
    ReviewQueueModel model;
    model.refresh(shared.store, {});
    for (auto _ : state) {
        model.refresh(shared.store, {});
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
    state.counters["folders"] = double(shared.store.caseCandidates().size());
    countPerTask(state);
}
BENCHMARK(BM_RefreshAfterStoreChange)->Unit(benchmark::kMillisecond)->Arg(1'000)->Arg(10'000);

void BM_RefreshAfterIndexChange(benchmark::State &state)
{
    Queue &shared = queue(int(state.range(0)));
    for (auto _ : state) {
        ReviewQueueModel model;
        model.refresh(shared.store, {});
        benchmark::DoNotOptimize(model.rowCount());
    }
    countPerTask(state);
}
BENCHMARK(BM_RefreshAfterIndexChange)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1'000)->Arg(10'000);

void BM_ScreenRefresh(benchmark::State &state)
{
    Queue &shared = queue(int(state.range(0)));
    ReviewQueueView view(shared.store, shared.metrics, [](AppSection) {});
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(1150, 900);
    view.show();
    QApplication::processEvents();
    bool blank = false;
    for (auto _ : state) {
        // A search that keeps every row refreshes the whole screen once, as a store change does.
        blank = !blank;
        view.setSearchText(blank ? QStringLiteral(" ") : QString());
        benchmark::DoNotOptimize(view.model().rowCount());
    }
    countPerTask(state);
}
BENCHMARK(BM_ScreenRefresh)->Unit(benchmark::kMillisecond)->Arg(1'000)->Arg(10'000);

} // namespace
