/*
 * Drives the inbox page, its column card, its list model and the detail pane against a store that
 * a fixture fills or, in the merge test, one built from a single task. Input goes in through
 * clicks, setters and the store, and results are read back from widgets, model and store. Part of
 * the updating passes through the event queue, so the tests call settle() before reading what the
 * widgets show, and use awaitTask or qWaitFor where work goes on after the call returns. The
 * findChild lookups tie the tests to the widgets' object names.
 */
#include "common/AwaitTask.h"
#include "common/MessagesDatabaseFixture.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"
#include "ui/common/UiStoreFixture.h"
#include "documents/NativeStagedPDFMerger.h"
#include "documents/SecurePDFStager.h"
#include "platform/files/Sha256.h"
#include "platform/pdf/PdfDocument.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/WrappingText.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/InboxColumnCard.h"
#include "ui/inbox/InboxTaskListModel.h"
#include "ui/inbox/InboxView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace {

// processEvents() handles what is pending and returns without waiting, so this covers chains of
// queued updates but not work that finishes later; for that a test has to poll or await the task.
void settle()
{
    // Handling one event can post others, such as a layout request that leads to a repaint; the
    // repeated rounds let a short chain of these run out.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

TEST(InboxView, ClickingARowSelectsItsTaskInTheStore)
{
    UiStoreFixture fixture;
    LayoutMetricsSource metrics(ResponsiveLayoutMetrics::forWidth(1400));
    InboxView view(fixture.store(), metrics, InboxScope::all);
    view.resize(1150, 800);
    view.show();
    settle();

    auto *pending = view.findChild<InboxColumnCard *>(QStringLiteral("pendingColumn"));
    ASSERT_NE(pending, nullptr);
    QListView *list = pending->listView();
    // Row index 2 is clicked below, so fewer than three rows must stop the test here.
    ASSERT_GE(list->model()->rowCount(), 3);
    // Showing the page moved the selection to its first displayed task.
    EXPECT_EQ(fixture.store().selectedTaskID(), pending->model()->row(0).id);

    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the list itself.
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    // Read with no settle() in between: the click has to reach the store at once, while the detail
    // pane may follow on a later event round.
    EXPECT_EQ(fixture.store().selectedTaskID(), pending->model()->row(2).id);
    settle();
    EXPECT_EQ(view.detailView()->task().id, pending->model()->row(2).id);
}

TEST(InboxView, SearchHidingTheSelectionMovesItAndBlanksFilterNothing)
{
    UiStoreFixture fixture;
    LayoutMetricsSource metrics(ResponsiveLayoutMetrics::forWidth(1400));
    InboxView view(fixture.store(), metrics, InboxScope::all);
    view.resize(1150, 800);
    view.show();
    settle();
    // The selection starts on a task that the search below filters out; otherwise nothing would
    // force it to move.
    fixture.store().setSelectedTaskID(fixture.tasks().completed);
    settle();

    view.setSearchText(QStringLiteral("民初101号"));
    settle();
    EXPECT_EQ(fixture.store().selectedTaskID(), fixture.tasks().pendingReviewNoMatch);

    // Three spaces must count as no search at all, which the archived column shows by holding two
    // rows.
    view.setSearchText(QStringLiteral("   "));
    settle();
    auto *archived = view.findChild<InboxColumnCard *>(QStringLiteral("archivedColumn"));
    EXPECT_EQ(archived->model()->rowCount(), 2);
    EXPECT_EQ(fixture.store().selectedTaskID(), fixture.tasks().pendingReviewNoMatch); // never restored
}

TEST(InboxView, ArchivingTheMatchedTasksShowsTheBatchSummary)
{
    UiStoreFixture fixture;
    // The case root has to be in place before the store is asked for archivable tasks, so its task
    // is awaited. With none archivable the batch button would have nothing to work on, and the
    // test stops.
    awaitTask(fixture.store().chooseCaseRoot(fixture.caseRoot(), false));
    ASSERT_FALSE(fixture.store().archivableTasks().isEmpty());
    LayoutMetricsSource metrics;
    InboxView view(fixture.store(), metrics, InboxScope::downloaded);
    view.resize(1150, 800);
    view.show();
    settle();

    auto *archiveMatched = view.findChild<QPushButton *>(QStringLiteral("archiveMatched"));
    ASSERT_NE(archiveMatched, nullptr);
    ASSERT_TRUE(archiveMatched->isVisible());
    QTest::mouseClick(archiveMatched, Qt::LeftButton);
    auto *summary = view.findChild<AppLabel *>(QStringLiteral("archiveBatchSummary"));
    // Archiving goes on after the click returns, so the condition pumps events itself and is tried
    // again until the summary label shows or the time runs out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return summary->isVisible();
        },
        fileWorkMilliseconds));
    // Only fixed pieces of the sentence are compared, so the test does not depend on how many
    // tasks the fixture has to archive.
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("已归档 ")));
    EXPECT_TRUE(summary->text().contains(QStringLiteral("项待归档。")));
}

// Makes rows numbered first up to first + count - 1. The id is a version 5 UUID, a hash of the
// number, so two calls give the same number the same id; the tests rely on this to let a second
// list stand for the same tasks. The received time is equal in all rows, so it says nothing about
// their order.
QList<InboxTaskRowInput> numberedRows(int first, int count)
{
    QList<InboxTaskRowInput> rows;
    for (int number = first; number < first + count; ++number)
        rows.append({.id = QUuid::createUuidV5(QUuid(), QByteArray::number(number)),
                     .caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(number),
                     .status = DeliveryTaskStatus::readyToDownload,
                     .receivedAtMSecs = QDateTime(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc()).toMSecsSinceEpoch()});
    return rows;
}

TEST(InboxColumnCard, RefreshKeepsTheSelectedRowWhereItWas)
{
    LayoutMetricsSource metrics;
    InboxColumnCard card(metrics, InboxCard::single);
    card.setWidths({350, 430, 520});
    card.resize(430, 600);
    card.show();
    // Numbers 100 to 399, so index 150 holds number 250. Its id, not its index, identifies the
    // selection across the refresh.
    const QList<InboxTaskRowInput> rows = numberedRows(100, 300);
    const QUuid selected = rows.at(150).id;
    card.present(rows, selected, {}, true);
    settle();
    QListView *list = card.listView();
    // Centred, the row has others above and below it in view, so rows arriving above would shift
    // it if the scroll position were not adjusted.
    list->scrollTo(list->model()->index(150, 0), QAbstractItemView::PositionAtCenter);
    settle();
    // Kept in pixels, since the row has to stay put on screen and not merely stay selected.
    const int topBefore = list->visualRect(list->model()->index(150, 0)).top();

    // Twenty newer tasks arrive above it, and one row below it goes away.
    QList<InboxTaskRowInput> next = numberedRows(1, 20) + rows;
    // With 20 rows in front, index 220 is the old index 200, number 300, which lies below the
    // selected row. The selected row therefore moves only by the 20 above it, from 150 to 170, and
    // 300 + 20 - 1 leaves 319.
    next.removeAt(20 + 200);
    card.present(next, selected, {}, true);
    settle();
    EXPECT_EQ(card.model()->indexOf(selected), 170);
    EXPECT_EQ(list->visualRect(list->model()->index(170, 0)).top(), topBefore);
    EXPECT_EQ(card.model()->taskIDs().size(), 319);
}

TEST(InboxTaskListModel, UpdatesRowsInPlace)
{
    InboxTaskListModel model;
    model.setRows(numberedRows(1, 5));
    // The spies are attached after the first fill, so they count only what the second setRows()
    // emits.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Built afresh with the same ids, then edited step by step: 1 2 3 4 5 becomes 1 3 4 5, then 5
    // 1 3 4. Index 2 now holds number 3, which gets the new status, and number 9 goes to the end,
    // giving 5 1 3 4 9.
    QList<InboxTaskRowInput> next = numberedRows(1, 5);
    next.removeAt(1);                  // 2 leaves
    next.move(3, 0);                   // 5 moves to the top
    next[2].status = DeliveryTaskStatus::downloaded; // 4 changes
    next.append(numberedRows(9, 1));  // 9 arrives
    model.setRows(next);

    QList<QUuid> expected;
    for (const InboxTaskRowInput &row : next)
        expected.append(row.id);
    EXPECT_EQ(model.taskIDs(), expected);
    EXPECT_EQ(model.row(2).status, DeliveryTaskStatus::downloaded);
    // The counts pin down how the model gets there: taking the moved row out and putting it back
    // would end in the same order but give two removals and two insertions.
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_GE(changed.size(), 1);
    // A reset could also end in the right rows, but attached views lose their selection and
    // current item on it.
    EXPECT_EQ(reset.size(), 0);
}

TEST(DeliveryDetailView, AnOutcomeOfOneTaskIsNeverShownUnderAnother)
{
    UiStoreFixture fixture;
    LayoutMetricsSource metrics;
    DeliveryDetailView detail(fixture.store(), metrics, InboxScope::all);
    const DeliveryTask first = *fixture.store().task(fixture.tasks().completed);
    const DeliveryTask second = *fixture.store().task(fixture.tasks().downloaded);
    detail.showTask(first);
    // The message carries the id of the task it belongs to, and it shows because that task is the
    // one on display.
    detail.setArchiveActionMessage(first.id, QStringLiteral("已在文件管理器中打开当前归档目录“甲”。"));
    EXPECT_EQ(detail.archiveActionMessage(), QStringLiteral("已在文件管理器中打开当前归档目录“甲”。"));

    detail.showTask(second);
    // Switching tasks clears the message; nullopt, not an empty string, stands for none.
    EXPECT_EQ(detail.archiveActionMessage(), std::nullopt);
    // The first task's action ends only now.
    detail.setArchiveActionMessage(first.id, QStringLiteral("迟到的结果"));
    // An outcome whose id differs from the shown task's is dropped, while the next one, carrying
    // the second task's id, gets through.
    EXPECT_EQ(detail.archiveActionMessage(), std::nullopt);
    detail.setArchiveActionMessage(second.id, QStringLiteral("本事项的结果"));
    EXPECT_EQ(detail.archiveActionMessage(), QStringLiteral("本事项的结果"));
}

TEST(DeliveryDetailView, RearchiveConfirmationForgetsTheFolderOnCancelAndClosesWithTheTask)
{
    UiStoreFixture fixture;
    LayoutMetricsSource metrics;
    DeliveryDetailView detail(fixture.store(), metrics, InboxScope::archived);
    detail.showTask(*fixture.store().task(fixture.tasks().completed));
    detail.show();
    detail.requestRearchiveConfirmation(QStringLiteral("/cases/新目录"));
    ASSERT_NE(detail.rearchiveConfirmation(), nullptr);
    EXPECT_TRUE(detail.rearchiveConfirmation()->informativeText().contains(QStringLiteral("新目录：/cases/新目录")));
    // Clicking the button found inside the confirmation runs the same cancel path as a user would,
    // rather than a direct call to the view.
    QTest::mouseClick(detail.rearchiveConfirmation()->findChild<QPushButton *>(QStringLiteral("rearchiveCancel")),
                      Qt::LeftButton);
    EXPECT_EQ(detail.pendingRearchiveDirectory(), std::nullopt);

    detail.requestRearchiveConfirmation(QStringLiteral("/cases/另一目录"));
    // The question is still open when another task is shown. It was asked about the earlier task,
    // so both the remembered folder and the dialog have to go.
    detail.showTask(*fixture.store().task(fixture.tasks().downloaded));
    settle();
    EXPECT_EQ(detail.pendingRearchiveDirectory(), std::nullopt);
    // Deleted or only hidden, either is accepted; the null test comes first so that isVisible() is
    // not called on a missing dialog.
    EXPECT_TRUE(detail.rearchiveConfirmation() == nullptr || !detail.rearchiveConfirmation()->isVisible());
}

TEST(DeliveryDetailView, SelectingATaskShowsItsBodyAfterTheLoad)
{
    UiStoreFixture fixture;
    const DeliveryTask task = *fixture.store().task(fixture.tasks().readyToDownload);
    MessagesDatabaseFixture database(fixture.folder() + QStringLiteral("/chat.db"));
    database.addHandle(1, QStringLiteral("12368"));
    const QString body = QStringLiteral("【北京市朝阳区人民法院】张三：您有（2024）京0105民初104号案件文书待签收。");
    // rowID ties the message to the task through task.messageID. It is written before the task is
    // selected, so the load finds it in place.
    database.addMessage({.rowID = task.messageID, .handleID = 1, .date = 737000000000000000, .text = body});

    LayoutMetricsSource metrics;
    InboxView view(fixture.store(), metrics, InboxScope::all);
    fixture.store().setSelectedTaskID(task.id);
    view.resize(1150, 900);
    view.show();
    // Looks the label up again on each try, as it may not exist yet, and accepts only a label
    // showing exactly the text the store holds as loaded.
    const auto bodyShown = [&] {
        settle();
        const MessageBodyLoadState state = fixture.store().messageBodyState(task.id);
        const auto *label = view.findChild<WrappingText *>(QStringLiteral("messageBody"));
        return state.kind == MessageBodyLoadState::Kind::loaded && label && label->text() == state.text;
    };
    EXPECT_TRUE(QTest::qWaitFor(bodyShown, 60000));
    // The wait compares view and store only with each other; this compares the store's text with
    // the message that was written.
    EXPECT_TRUE(fixture.store().messageBodyState(task.id).text.contains(QStringLiteral("京0105民初104号")));
}

TEST(DeliveryDetailView, MergingTwoStagedPDFsFromTheButtonGivesOnePDF)
{
    // A random id gives each run its own staging folder, named by the UUID without braces below
    // the stager's default root.
    const QUuid taskID = QUuid::createUuid();
    const QString folder = SecurePDFStager::defaultRootPath() + QLatin1Char('/') + taskID.toString(QUuid::WithoutBraces);
    ASSERT_TRUE(QDir().mkpath(folder));
    QList<DeliveryDocument> documents;
    for (const QString &name : {QStringLiteral("判决书.pdf"), QStringLiteral("传票.pdf")}) {
        const QString path = folder + QLatin1Char('/') + name;
        SummonsPdfWriter::writeTextLayer(path, {name});
        // The hash is taken from the file just written, so the record and the bytes on disk agree.
        documents.append({.id = QUuid::createUuid(), .name = name, .sha256 = Sha256::hex(Sha256::ofFile(path)),
                          .localPath = path});
    }
    DeliveryTask task {.id = taskID,
                       .messageID = 42,
                       .receivedAt = QDateTime::currentDateTimeUtc(),
                       .sender = QStringLiteral("12368"),
                       .caseNumber = QStringLiteral("（2024）京0105民初106号"),
                       .status = DeliveryTaskStatus::downloaded,
                       .documents = documents};
    DeliveryStoreServices services;
    services.stagedPDFMerger = std::make_shared<NativeStagedPDFMerger>(std::nullopt, NativeStagedPDFMerger::CheckpointHook());
    // The store holds this one task and gets the native merger, so the click below runs a real
    // merge on the two files.
    DeliveryStore store({task}, {}, std::move(services), false);

    LayoutMetricsSource metrics;
    DeliveryDetailView detail(store, metrics, InboxScope::downloaded);
    detail.resize(800, 900);
    detail.showTask(task);
    detail.show();
    settle();
    auto *merge = detail.findChild<QPushButton *>(QStringLiteral("mergeStagedPDFs"));
    ASSERT_NE(merge, nullptr);
    // A disabled button ignores clicks, which would only show up later as a merge that never ran.
    ASSERT_TRUE(merge->isEnabled());
    QTest::mouseClick(merge, Qt::LeftButton);
    // The click only starts the merge; its state is read once the store's running work has
    // drained.
    awaitTask(store.drained());
    ASSERT_EQ(store.mergeState(taskID).kind, StagedPDFMergeState::Kind::succeeded);
    const StagedPDFMergeResult result = store.mergeState(taskID).result;
    // Opening the output checks that it is a readable PDF; the count of 2 expects one page from
    // each source.
    const std::unique_ptr<PdfDocument> merged = PdfDocument::open(result.outputPath);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->pageCount(), 2);
    // The pane gets another round of events to take up the store's new state before the outcome
    // widget is looked for.
    settle();
    const auto *outcome = detail.findChild<QWidget *>(QStringLiteral("mergeOutcome"));
    EXPECT_NE(outcome, nullptr);
}

} // namespace
