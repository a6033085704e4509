/*
 * Drives a ReviewQueueView with synthetic mouse and key events over a DeliveryStore on temporary
 * files, then checks the view's messages and rows, the navigation it asked for and the state of
 * the tasks in the store. The fixture seeds two pending tasks, builds the store and then the view
 * on top of it; the view's callbacks append to lists that the tests read back. Row actions finish
 * asynchronously, so tests wait with qWaitFor or awaitTask before they assert on results. A test
 * that sets the store's busy flags deletes the view first and calls makeView() again afterwards.
 */
#include "ReviewStoreFolders.h"
#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppButton.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/review/PartyMatchSheet.h"
#include "ui/review/ReviewQueueModel.h"
#include "ui/review/ReviewQueueRowDelegate.h"
#include "ui/review/ReviewQueueView.h"
#include "ui/review/ReviewRowInteraction.h"

#include "store/StoreTestSupport.h"

#include <QListView>
#include <QPointer>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Same text as reviewTask(1) generates (100 + 1 = 101). The clipboard test and the case folder
// name rely on this exact string.
const QString caseNumber = QStringLiteral("（2024）京0105民初101号");

// A review queue over two waiting tasks, one with a court link, before any case root is chosen.
class ReviewQueueViewTest : public testing::Test
{
protected:
    // The tasks are filled in before makeStore() because the list takes copies: later edits to
    // `waiting` or `other` would not reach the store. Their IDs stay equal to the stored ones, so
    // tests use them as lookup keys.
    void SetUp() override
    {
        waiting.caseNumber = caseNumber;
        waiting.originalURL = courtLink();
        waiting.partyNames = QStringList {QStringLiteral("张三")};
        waiting.reviewReason = QStringLiteral("案件目录中未找到该案号");
        other.reviewReason = QStringLiteral("短信未列出当事人");
        store = folders.makeStore({waiting, other}, downloader);
        ASSERT_EQ(store->pendingReviewTasks().size(), 2);
        makeView();
    }

    // Does not delete an earlier view, so a test that rebuilds must do that first. The folder
    // panel is replaced by a callback that records the request and answers before it returns,
    // using whatever `panelAnswer` holds at that moment.
    void makeView()
    {
        view = new ReviewQueueView(*store, metrics, [this](AppSection section) { navigations.append(section); },
                                   nullptr, [this](QWidget *, const FolderPanelRequest &request,
                                                   std::function<void(std::optional<QString>)> done) {
                                       panelRequests.append(request);
                                       done(panelAnswer);
                                   });
        // The width agrees with the 1400 given to `metrics`. Showing the view and handling queued
        // events comes before any test asks for row rectangles or visibility.
        view->resize(1400, 900);
        view->show();
        QCoreApplication::processEvents();
    }

    // The view goes first because it was built on a reference to the store. Draining then lets the
    // store's outstanding work end before the fixture's members are destroyed.
    void TearDown() override
    {
        delete view;
        awaitTask(store->drained());
    }

    AppButton *button(const char *name) const { return view->findChild<AppButton *>(QString::fromLatin1(name)); }

    // Finds the row by task ID, since filtering and sorting move rows, and clicks the centre of
    // the control as the delegate lays it out. `indexOf` returns an optional, so row 0 still
    // counts as found. The click goes to the viewport because visualRect() uses viewport
    // coordinates.
    void clickRow(const QUuid &taskID, ReviewQueueRowDelegate::Control control)
    {
        const std::optional<int> row = view->model().indexOf(taskID);
        ASSERT_TRUE(row);
        QListView *list = view->listView();
        const QRect rowRect = list->visualRect(view->model().index(*row));
        const QPoint point = view->rowDelegate().controlRect(rowRect, control).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    }

    // Declared before the store so that it is destroyed after it: the temporary folder must
    // outlive the store that has its files there.
    ReviewStoreFolders folders;
    // Shared with the store; the fixture keeps its own pointer to read the recorded requests.
    std::shared_ptr<RecordingDownloader> downloader = std::make_shared<RecordingDownloader>();
    DeliveryTask waiting = reviewTask(1);
    DeliveryTask other = reviewTask(2);
    std::unique_ptr<DeliveryStore> store;
    LayoutMetricsSource metrics {ResponsiveLayoutMetrics::forWidth(1400)};
    // Becomes null when a test deletes the view, so the delete in TearDown() does no harm if no
    // new view was made.
    QPointer<ReviewQueueView> view;
    QList<AppSection> navigations;
    QList<FolderPanelRequest> panelRequests;
    // Empty stands for a cancelled panel. Set it before the click that opens the panel.
    std::optional<QString> panelAnswer;
};

TEST_F(ReviewQueueViewTest, DownloadFromTheRowOpensTheInboxWithoutAWorkingRow)
{
    // The primary action depends on the task: the one with a court link offers the download, the
    // one without asks for a supplement.
    EXPECT_EQ(view->model().row(*view->model().indexOf(waiting.id)).primary.title, QStringLiteral("下载文书"));
    EXPECT_EQ(view->model().row(*view->model().indexOf(other.id)).primary.title, QStringLiteral("补充短信"));
    clickRow(waiting.id, ReviewQueueRowDelegate::Control::primary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations, QList<AppSection> {AppSection::inbox});
    EXPECT_EQ(store->selectedTaskID(), waiting.id);
    EXPECT_FALSE(view->workingTaskID());
    EXPECT_EQ(view->actionMessage(), QStringLiteral("法院下载链接已就绪，正在安全暂存文书；归档前仍需核对案件目录。"));
    // The request follows in the background, hence a second, longer wait. The downloader records
    // the ID before it fails, so the failure does not hide the request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !downloader->requestedTaskIDs.isEmpty(); }, fileWorkMilliseconds));
    EXPECT_EQ(downloader->requestedTaskIDs, QList<QUuid> {waiting.id});
}

TEST_F(ReviewQueueViewTest, RematchThatReadiesTheTaskWhileDownloadsAreRefusedStillOpensTheInbox)
{
    // The new view computes its rows with the scanning flag already set, which turns this task's
    // primary action from download into rematch.
    delete view;
    DeliveryStoreTestAccess::setScanningArchivedSummons(*store, true);
    makeView();
    EXPECT_EQ(view->model().row(*view->model().indexOf(waiting.id)).primary.title, QStringLiteral("重新匹配"));
    // Whether the row was working whenever the store published during the rematch, however soon that ended.
    bool shownWorking = false;
    // The view is the context object, so the connection also ends if the view is deleted.
    // Comparing the optional with an ID is false while nothing is working.
    const QMetaObject::Connection following = QObject::connect(store.get(), &DeliveryStore::changed, view.data(), [&] {
        shownWorking = shownWorking || view->workingTaskID() == waiting.id;
    });
    clickRow(waiting.id, ReviewQueueRowDelegate::Control::primary);
    // Both halves are needed: before the rematch starts no row is working either, so the second
    // condition alone could pass at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownWorking && !view->workingTaskID(); }, fileWorkMilliseconds));
    awaitTask(store->drained());
    // The lambda refers to a local of this test, so it is disconnected before that local goes out
    // of scope; TearDown() still lets the store run.
    QObject::disconnect(following);
    EXPECT_FALSE(view->workingTaskID());
    EXPECT_EQ(store->task(waiting.id)->status, DeliveryTaskStatus::readyToDownload);
    EXPECT_EQ(view->actionMessage(), QStringLiteral("已形成唯一匹配，正在进入安全下载。"));
    EXPECT_EQ(navigations, QList<AppSection> {AppSection::inbox});
    EXPECT_EQ(store->selectedTaskID(), waiting.id);
    // Checked after draining, so a late request would have shown up. The task is ready to
    // download, yet nothing was requested.
    EXPECT_TRUE(downloader->requestedTaskIDs.isEmpty());
}

TEST_F(ReviewQueueViewTest, RematchRefusedByABusyStoreShowsTheRefusal)
{
    delete view;
    DeliveryStoreTestAccess::setScanningArchivedSummons(*store, true);
    // A fresh UUID matches neither seeded task, so the archive that keeps the store busy belongs
    // to another one.
    DeliveryStoreTestAccess::setActiveArchiveTaskID(*store, QUuid::createUuid());
    makeView();
    clickRow(waiting.id, ReviewQueueRowDelegate::Control::primary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->actionMessage().has_value(); }));
    EXPECT_FALSE(view->workingTaskID());
    EXPECT_EQ(view->actionMessage(), QStringLiteral("当前正在同步、下载、归档或扫描目录，请稍后再处理。"));
    // The refused task keeps its row; any index passes, including 0.
    EXPECT_TRUE(view->model().indexOf(waiting.id));
}

TEST_F(ReviewQueueViewTest, TaskWithoutDocumentSourceOpensTheSupplementSheet)
{
    clickRow(other.id, ReviewQueueRowDelegate::Control::primary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->openSheet() != nullptr; }));
    EXPECT_EQ(view->openSheet()->objectName().isEmpty(), false);
    EXPECT_FALSE(view->workingTaskID());
    // Removes the sheet before TearDown() deletes the view.
    delete view->openSheet();
}

TEST_F(ReviewQueueViewTest, FinalIgnoreMovesTheTaskToTheFinallyIgnored)
{
    clickRow(other.id, ReviewQueueRowDelegate::Control::ignore);
    // Waits for the message as well as for the end of the work, because the working ID is also
    // empty before the action begins.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->workingTaskID() && view->actionMessage(); }, fileWorkMilliseconds));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->actionMessage(), QStringLiteral("已移入“最终忽略”目录；短信和本地任务记录仍保留。"));
    // The task leaves the queue but stays in the store, where it can still be looked up by ID.
    EXPECT_TRUE(store->task(other.id)->isFinallyIgnored());
    EXPECT_FALSE(view->model().indexOf(other.id));
    EXPECT_EQ(store->finallyIgnoredTasks().size(), 1);
}

TEST_F(ReviewQueueViewTest, FullMessageLinkSelectsTheTaskInTheInbox)
{
    clickRow(other.id, ReviewQueueRowDelegate::Control::link);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations, QList<AppSection> {AppSection::inbox});
    EXPECT_EQ(store->selectedTaskID(), other.id);
}

TEST_F(ReviewQueueViewTest, ARowsActionsRunFromTheKeyboard)
{
    QListView *list = view->listView();
    view->activateWindow();
    // A widget has keyboard focus only in the active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(view->model().index(*view->model().indexOf(other.id)));
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(view->rowDelegate().focusedControl(), ReviewQueueRowDelegate::Control::primary);

    // Right, Right: the full-message link; Return follows it.
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(view->rowDelegate().focusedControl(), ReviewQueueRowDelegate::Control::link);
    EXPECT_EQ(list->accessibleDescription(), QStringLiteral("查看完整短信"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(store->selectedTaskID(), other.id);

    // Shift+Tab back to "人工忽略"; Space runs it.
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    // Two steps right from the primary action reached the link and one step back reaches ignore,
    // so the order is primary, ignore, link.
    EXPECT_EQ(view->rowDelegate().focusedControl(), ReviewQueueRowDelegate::Control::ignore);
    // Shift+Tab moved between the row's controls instead of taking focus out of the list.
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->task(other.id)->isFinallyIgnored(); }, fileWorkMilliseconds));
    // The store's change and the view's return to idle are separate events; waiting for both keeps
    // the action from running on into teardown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->workingTaskID(); }, fileWorkMilliseconds));
}

TEST_F(ReviewQueueViewTest, ARowOffersItsTextsToCopy)
{
    QListView *list = view->listView();
    const int row = *view->model().indexOf(waiting.id);
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(view->model().index(row));
    QTest::keySequence(list, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), caseNumber);
    EXPECT_TRUE(view->model().data(view->model().index(row), Qt::AccessibleTextRole).toString().startsWith(caseNumber));
}

TEST_F(ReviewQueueViewTest, AWorkingRowsIndicatorTurnsUnlessMotionIsReduced)
{
    // Built by hand, without a ReviewQueueView, so the test must call rowsChanged() itself after
    // each refresh. The interaction is declared last and therefore destroyed before the list,
    // delegate and model it refers to.
    ReviewQueueModel model;
    QListView list;
    list.setModel(&model);
    ReviewQueueRowDelegate delegate(metrics, model);
    list.setItemDelegate(&delegate);
    ReviewRowInteraction interaction(list, delegate, model);

    model.refresh(*store, {});
    interaction.rowsChanged();
    EXPECT_FALSE(interaction.isSpinning());

    model.refresh(*store, {.workingTaskID = waiting.id});
    interaction.rowsChanged();
    EXPECT_TRUE(interaction.isSpinning());

    // This setting is shared by the whole process. Turning it off again checks that spinning
    // resumes and also restores the state for later tests; neither switch needs a rowsChanged()
    // call.
    AppAppearance::shared().setReducesMotion(true);
    EXPECT_FALSE(interaction.isSpinning());
    AppAppearance::shared().setReducesMotion(false);
    EXPECT_TRUE(interaction.isSpinning());
}

TEST_F(ReviewQueueViewTest, CancelledRootPanelChangesNothingAndAChosenRootIsScanned)
{
    // `panelAnswer` is still empty, so this first click is the cancelled case.
    QTest::mouseClick(button("chooseCaseRoot"), Qt::LeftButton);
    ASSERT_EQ(panelRequests.size(), 1);
    EXPECT_EQ(panelRequests.first().title, QStringLiteral("选择案件根目录"));
    EXPECT_EQ(panelRequests.first().prompt, QStringLiteral("选择并扫描"));
    EXPECT_FALSE(view->actionMessage());
    EXPECT_FALSE(view->isReindexing());

    // The folder must exist before the scan, and the answer must be set before the second click,
    // because the panel callback reads it during that click.
    folders.addCaseFolder(caseNumber + QStringLiteral(" 张三"));
    panelAnswer = folders.caseRoot();
    // Whether the view was reindexing whenever the store published during the scan, however soon that ended.
    bool shownReindexing = false;
    const QMetaObject::Connection following = QObject::connect(store.get(), &DeliveryStore::changed, view.data(), [&] {
        shownReindexing = shownReindexing || view->isReindexing();
    });
    QTest::mouseClick(button("chooseCaseRoot"), Qt::LeftButton);
    awaitTask(store->drained());
    QObject::disconnect(following);
    EXPECT_TRUE(shownReindexing);
    EXPECT_FALSE(view->isReindexing());
    ASSERT_TRUE(view->actionMessage());
    EXPECT_TRUE(view->actionMessage()->endsWith(QStringLiteral("；请继续处理列表中的异常事项。")));
    // The linked task is ready once a root is indexed, so it leaves the queue.
    EXPECT_EQ(store->task(waiting.id)->status, DeliveryTaskStatus::readyToDownload);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->model().indexOf(waiting.id));
    // The task without a link is the one that remains.
    EXPECT_EQ(view->model().rowCount(), 1);
}

TEST_F(ReviewQueueViewTest, SearchKeepsTheCountAndShowsItsEmptyState)
{
    view->setSearchText(QStringLiteral("不存在的法院"));
    EXPECT_EQ(view->model().rowCount(), 0);
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("reviewSearchEmptyState"))->isVisible());
    // Only `waiting` has a party name, and the blanks around the search text do not prevent the
    // match.
    view->setSearchText(QStringLiteral(" 张三 "));
    EXPECT_EQ(view->model().rowCount(), 1);
    // 2002 is the message ID reviewTask(2) gives to `other` (2000 + 2).
    view->setSearchText(QStringLiteral("2002"));
    EXPECT_EQ(view->model().rowCount(), 1);
    view->setSearchText(QString());
    view->setSortOrder(ReviewSortOrder::oldest);
    ASSERT_EQ(view->model().rowCount(), 2);
    // `waiting` was received at 09:01 and `other` at 09:02, so oldest first puts `waiting` on top.
    EXPECT_EQ(view->model().row(0).taskID, waiting.id);
}

TEST_F(ReviewQueueViewTest, ArchiveAllWithNothingArchivableSaysSo)
{
    EXPECT_FALSE(button("archiveAll")->isEnabled());
    EXPECT_EQ(button("archiveAll")->text(), QStringLiteral("一键归档（0）"));
    // Called directly because a disabled button ignores clicks.
    view->archiveAll();
    awaitTask(store->drained());
    EXPECT_FALSE(view->isArchivingAll());
    EXPECT_EQ(view->actionMessage(), QStringLiteral("当前没有可直接归档的事项。"));
}

TEST(ReviewQueueEmptyTest, NoWaitingTaskShowsTheEmptyStateWithoutHeaderBand)
{
    ReviewStoreFolders folders;
    // The only task is already ready to download, so the store has one task while the queue has
    // none.
    auto store = folders.makeStore({reviewTask(1, DeliveryTaskStatus::readyToDownload)});
    LayoutMetricsSource metrics;
    ReviewQueueView view(*store, metrics, [](AppSection) {});
    view.resize(1200, 800);
    view.show();
    EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("reviewEmptyState"))->isVisible());
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("reviewTableHeader"))->isVisible());
}

} // namespace
