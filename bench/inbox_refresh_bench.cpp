// One inbox page over 10 000 tasks: a refresh after a store change (filter, order, model update in
// place), a refresh after the search changed, and scrolling the whole list once with every row painted.

#include "store/DeliveryStore.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/inbox/InboxColumnCard.h"
#include "ui/inbox/InboxView.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int taskCount = 10'000;

QList<DeliveryTask> generatedTasks()
{
    const DeliveryTaskStatus statuses[] = {DeliveryTaskStatus::pendingReview, DeliveryTaskStatus::readyToDownload,
                                           DeliveryTaskStatus::downloaded, DeliveryTaskStatus::completed,
                                           DeliveryTaskStatus::completed, DeliveryTaskStatus::ignored};
    const QDateTime newest(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc());
    QList<DeliveryTask> tasks;
    tasks.reserve(taskCount);
    for (int index = 0; index < taskCount; ++index) {
        DeliveryTask task;
        task.id = QUuid::createUuid();
        task.messageID = 100'000 + index;
        task.receivedAt = newest.addSecs(-60 * index);
        task.sender = QStringLiteral("12368");
        task.courtName = QStringLiteral("北京市朝阳区人民法院");
        task.caseNumber = QStringLiteral("（2026）京0105民初%1号").arg(index);
        task.status = statuses[index % 6];
        task.documents = {DeliveryDocument {.id = QUuid::createUuid(), .name = QStringLiteral("判决书-%1.pdf").arg(index)}};
        tasks.append(task);
    }
    return tasks;
}

struct Page {
    Page()
        : store(generatedTasks(), {}, {}, false)
        , metrics(ResponsiveLayoutMetrics::forWidth(1400))
        , view(store, metrics, InboxScope::all)
    {
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(1150, 900);
        view.show();
        view.refreshNow();
        QApplication::processEvents();
    }

    DeliveryStore store;
    LayoutMetricsSource metrics;
    InboxView view;
};

Page &page()
{
    static Page shared;
    return shared;
}

void BM_RefreshAfterStoreChange(benchmark::State &state)
{
    Page &inbox = page();
    inbox.view.setSearchText({});
    inbox.view.refreshNow();
    for (auto _ : state)
        inbox.view.refreshNow();
    state.counters["tasks"] = taskCount;
}
BENCHMARK(BM_RefreshAfterStoreChange)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterSearchChange(benchmark::State &state)
{
    Page &inbox = page();
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        // Every third task keeps a "1" in its case number or row id; the rest leave and come back.
        inbox.view.setSearchText(narrow ? QStringLiteral("1") : QString());
        inbox.view.refreshNow();
    }
    state.counters["tasks"] = taskCount;
}
BENCHMARK(BM_RefreshAfterSearchChange)->Unit(benchmark::kMillisecond);

void BM_ScrollWholeListOnce(benchmark::State &state)
{
    Page &inbox = page();
    inbox.view.setSearchText({});
    inbox.view.refreshNow();
    QListView *list = inbox.view.findChild<InboxColumnCard *>(QStringLiteral("pendingColumn"))->listView();
    QScrollBar *bar = list->verticalScrollBar();
    // Each frame paints the rows in view into an image, as the window would; the desktop's own
    // compositing is left out.
    QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int frames = 0;
    for (auto _ : state) {
        frames = 0;
        for (int value = 0; value <= bar->maximum(); value += list->viewport()->height()) {
            bar->setValue(value);
            list->viewport()->render(&frame);
            ++frames;
        }
        bar->setValue(0);
    }
    state.counters["rows"] = list->model()->rowCount();
    state.counters["frames"] = frames;
}
BENCHMARK(BM_ScrollWholeListOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
