// One refresh of the dashboard after the store announced a change, with 10 000 tasks: counts, panels,
// metrics, safety rows and the recent deliveries model. Goal: a median of at most 8 ms on one core.

#include "store/DeliveryStore.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/dashboard/RecentDeliveriesSection.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

// Times work on one shown dashboard that the benchmarks share through page(). The page is filled
// with generated tasks once, on the first call, and that set-up stays outside the timed loops.
// Because the search text lives in the shared view, a benchmark that changes it has to clear it
// again for those that follow.
constexpr int taskCount = 10000;

QList<DeliveryTask> manyTasks()
{
    const DeliveryTaskStatus statuses[] = {DeliveryTaskStatus::pendingReview, DeliveryTaskStatus::readyToDownload,
                                           DeliveryTaskStatus::downloaded, DeliveryTaskStatus::completed,
                                           DeliveryTaskStatus::ignored};
    QList<DeliveryTask> tasks;
    tasks.reserve(taskCount);
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    for (int index = 0; index < taskCount; ++index) {
        // Row ids fall from 10 000 to 1 as times step back a minute, so the highest id is also the
        // newest. With five statuses in rotation, each gets 2000 tasks.
        tasks.append({.id = QUuid::createUuid(),
                      .messageID = taskCount - index,
                      .receivedAt = newest.addSecs(-60 * index),
                      .sender = QStringLiteral("12368"),
                      .courtName = QStringLiteral("北京市朝阳区人民法院"),
                      .caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(index),
                      .originalURL = QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/index?qdbh=%1").arg(index),
                      .status = statuses[index % 5],
                      .reviewReason = QStringLiteral("未找到匹配的案件目录"),
                      .documents = {{.id = QUuid::createUuid(), .name = QStringLiteral("传票%1.pdf").arg(index)}}});
    }
    return tasks;
}

// The view is constructed from store and metrics, so both must be declared before it. Showing it
// and processing events lets the first layout happen before anything is timed.
struct Page {
    DeliveryStore store {manyTasks(), {}, {}, false};
    LayoutMetricsSource metrics {ResponsiveLayoutMetrics::forWidth(1400)};
    DashboardView view {store, metrics, [](AppSection) {}};

    Page()
    {
        view.resize(1148, 900);
        view.show();
        QApplication::processEvents();
    }
};

Page &page()
{
    // Built on first use rather than at program start, because widgets need an existing
    // QApplication.
    static Page shared;
    return shared;
}

void BM_RefreshAfterChange(benchmark::State &state)
{
    Page &dashboard = page();
    dashboard.view.setSearchText({});
    for (auto _ : state)
        dashboard.view.refresh();
    state.counters["tasks"] = taskCount;
}
// Aggregates over five repetitions supply the median that the goal is stated in.
BENCHMARK(BM_RefreshAfterChange)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RefreshWhileSearching(benchmark::State &state)
{
    Page &dashboard = page();
    // Matches the generated case numbers 12, 120 to 129 and 1200 to 1299, 111 in all.
    dashboard.view.setSearchText(QStringLiteral("民初12"));
    for (auto _ : state)
        dashboard.view.refresh();
    dashboard.view.setSearchText({});
}
BENCHMARK(BM_RefreshWhileSearching)->Unit(benchmark::kMillisecond);

void BM_ScrollRecentTableOnce(benchmark::State &state)
{
    Page &dashboard = page();
    QListView *table = dashboard.view.recentSection()->table();
    QScrollBar *bar = table->verticalScrollBar();
    QImage frame(table->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int frames = 0;
    for (auto _ : state) {
        frames = 0;
        // A maximum of 1000 and a height of 400 paint at 0, 400 and 800, three frames; a maximum
        // of 0 still paints one. The viewport needs a non-zero height for the loop to advance.
        for (int value = 0; value <= bar->maximum(); value += table->viewport()->height()) {
            bar->setValue(value);
            table->viewport()->render(&frame);
            ++frames;
        }
        bar->setValue(0);
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_ScrollRecentTableOnce)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
