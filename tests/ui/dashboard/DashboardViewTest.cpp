/*
 * Drives a real dashboard widget over a test store: clicks go to widgets found by object name,
 * store states are forced through DeliveryStoreTestAccess, and results are read from the store,
 * the widgets and the list of sections the page asked to navigate to. Store work is asynchronous,
 * so the tests wait on a condition or on drained() before they check its outcome. The
 * pasted-message sheet is followed from typing through import to navigation, including refusals
 * and the deletion of the dashboard during the callback. A separate model test checks that a
 * refresh inserts rows instead of resetting the list.
 */
#include "common/AwaitTask.h"
#include "common/MessagesDatabaseFixture.h"
#include "common/TestSupport.h"
#include "platform/core/DateFormats.h"
#include "store/StoreTestSupport.h"
#include "ui/common/UiStoreFixture.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/dashboard/ProcessingStatusCard.h"
#include "ui/dashboard/RecentDeliveriesModel.h"
#include "ui/dashboard/RecentDeliveriesSection.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/review/PastedMessageImportView.h"
#include "ui/settings/PermissionGuidanceSheet.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoroFuture>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

using Controls = ProcessingStatusContent::Controls;

// Owns the store fixture and the dashboard of each test. The dashboard holds on to the store and
// the metrics, so TearDown deletes it before the members it was built from are destroyed.
class DashboardViewTest : public testing::Test
{
protected:
    // Builds the page with a navigation callback that records the requested section before it
    // optionally deletes the dashboard. With that order a test still sees where the page wanted to
    // go after the page itself has gone.
    void SetUp() override
    {
        dashboard = new DashboardView(fixture.store(), metrics, [this](AppSection section) {
            sections.append(section);
            if (deleteOnNavigate)
                delete dashboard.data();
        });
        dashboard->resize(1100, 900);
        dashboard->show();
    }

    // Deleting is harmless when a test has already destroyed the dashboard: the QPointer is null
    // by then, and deleting null does nothing.
    void TearDown() override { delete dashboard.data(); }

    // Finds a descendant by object name and type, a button by default. A missing widget is
    // recorded as a failure, but the test goes on and the caller receives null.
    template<typename Widget = QAbstractButton>
    Widget *child(const char *name) const
    {
        Widget *found = dashboard->findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Lets queued signals and layout work run. The second pass gives events queued during the
    // first one a chance to be handled as well.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    UiStoreFixture fixture;
    LayoutMetricsSource metrics {ResponsiveLayoutMetrics::forWidth(1100)};
    // A QPointer, because the widget can be deleted inside the navigation callback; it then turns
    // null and tests can check for that.
    QPointer<DashboardView> dashboard;
    QList<AppSection> sections;
    // Set before an import to make the navigation callback destroy the page that is calling it.
    bool deleteOnNavigate = false;
};

TEST_F(DashboardViewTest, RunStartedFromTheButtonShowsProgressAndStops)
{
    // One message from one 12368 handle, carrying a link, so that the run has exactly one item to
    // download.
    MessagesDatabaseFixture database(fixture.folder() + QStringLiteral("/chat.db"));
    database.addHandle(1, QStringLiteral("12368"));
    database.addMessage({.rowID = 2000,
                         .handleID = 1,
                         .date = qint64(DateFormats::secondsSinceReferenceDate(
                             QDateTime(QDate(2024, 6, 1), QTime(9, 0), QTimeZone::utc()))),
                         .text = QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初900号张三：请查收送达文书 "
                                                "https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=9")});
    // Holds the download step open until the test finishes the promise. Without it the run could
    // end before the progress and stopping states are checked.
    QPromise<void> gate;
    gate.start();
    QList<QUuid> stepped;
    // Replaces the real download: it records the task and then suspends on the gate. The lambda
    // refers to locals of this test, which is why the run must be drained before the test returns.
    DeliveryStoreTestAccess::setDownloadStep(fixture.store(), [&](QUuid taskID) -> QCoro::Task<> {
        stepped.append(taskID);
        QFuture<void> opened = gate.future();
        co_await opened;
    });

    QTest::mouseClick(child("processNewMessagesButton"), Qt::LeftButton);
    // Once a task has reached the step, the run is known to be past the sync and held at the gate.
    // On a timeout the sync detail is printed to show how far it came.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stepped.isEmpty(); }, fileWorkMilliseconds)) << fixture.store().syncState().detail.toStdString();
    settle();
    ProcessingStatusCard *card = dashboard->statusCard();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->content().controls, Controls::progressAndStop);
    EXPECT_EQ(card->content().title, QStringLiteral("正在仅处理新收短信"));
    EXPECT_EQ(card->content().totalCount, 1);
    EXPECT_FALSE(child("processNewMessagesButton")->isEnabled());
    EXPECT_FALSE(child("processAllDeliveriesButton")->isEnabled());
    EXPECT_FALSE(child("pasteMessageButton")->isEnabled());

    // Stopping is a request, not an immediate end: the held step has not returned yet, so the card
    // shows the stopping texts and the button can't be pressed twice.
    QTest::mouseClick(child("stopProcessingButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(card->content().title, QStringLiteral("正在安全停止"));
    EXPECT_EQ(card->content().stopTitle, QStringLiteral("正在停止"));
    EXPECT_FALSE(child("stopProcessingButton")->isEnabled());

    // Finishing the gate lets the suspended step return; drained() then waits for the run to wind
    // down before the final state is read.
    gate.finish();
    awaitTask(fixture.store().drained());
    EXPECT_FALSE(fixture.store().isProcessingDeliveries());
    settle();
    EXPECT_EQ(card->content().title, QStringLiteral("处理新收已停止"));
    EXPECT_EQ(card->content().controls, Controls::none);
    EXPECT_TRUE(child("processNewMessagesButton")->isEnabled());
}

// The start-up re-check of the case root: the runs wait for it instead of being refused by the store.
TEST_F(DashboardViewTest, RunButtonsWaitForTheCaseRootRecheckAndNoCardClaimsARound)
{
    const QString waiting = QStringLiteral("正在重新建立案件目录索引；完成前处理按钮保持禁用");
    // The state is forced from outside, so the changed signal is emitted by hand to make the page
    // read it again.
    DeliveryStoreTestAccess::setCaseDirectoryState(fixture.store(), ServiceConnectionState::checking());
    Q_EMIT fixture.store().changed();
    settle();
    for (const char *name : {"processNewMessagesButton", "processAllDeliveriesButton"}) {
        EXPECT_FALSE(child(name)->isEnabled()) << name;
        EXPECT_EQ(child(name)->toolTip(), waiting) << name;
    }
    // A click on a disabled button must have no effect, so the sync state stays idle and the
    // status card stays hidden.
    QTest::mouseClick(child("processAllDeliveriesButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(fixture.store().syncState().kind, DeliverySyncState::Kind::idle);
    EXPECT_FALSE(dashboard->statusCard()->isVisible());

    // With the case root available the same button is enabled again, and its tooltip goes back
    // from the waiting reason to the description of the run.
    DeliveryStoreTestAccess::setCaseDirectoryState(fixture.store(), ServiceConnectionState::available(QStringLiteral("已索引")));
    Q_EMIT fixture.store().changed();
    settle();
    EXPECT_TRUE(child("processAllDeliveriesButton")->isEnabled());
    EXPECT_EQ(child("processAllDeliveriesButton")->toolTip(),
              QStringLiteral("完整处理所有送达：重新读取全部 12368 短信并补扫历史待处理事项"));
}

// Clicks the paste button and returns the sheet the dashboard then holds. The callers keep it in a
// QPointer, since the sheet may be deleted once an import succeeds.
PastedMessageImportView *openImporter(DashboardView &dashboard)
{
    QTest::mouseClick(dashboard.findChild<QAbstractButton *>(QStringLiteral("pasteMessageButton")), Qt::LeftButton);
    return dashboard.pastedMessageImporter();
}

TEST_F(DashboardViewTest, PastedMessageBecomesATaskAndTheViewMovesToTheSectionListingIt)
{
    QPointer<PastedMessageImportView> sheet = openImporter(*dashboard);
    ASSERT_TRUE(sheet);
    auto *importButton = sheet->findChild<QAbstractButton *>(QStringLiteral("importMessageButton"));
    EXPECT_FALSE(importButton->isEnabled());
    // Setting the text updates the preview columns at once, so the case number can be checked
    // without waiting and before anything is imported.
    sheet->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"))
        ->setPlainText(QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初300号案件已受理。"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("resultColumn2"))->text(), QStringLiteral("（2024）京0105民初300号"));
    const qsizetype before = fixture.store().tasks().size();

    // While the import runs nothing closes the sheet: tried as the store publishes during the import, however
    // soon that ends.
    bool triedClosing = false;
    // Runs on the store's changed signal. The exchange lets only the first call through, and the
    // null check comes before it, so a sheet that is already gone does not count as an attempt.
    const auto tryClosing = [&] {
        if (!sheet || std::exchange(triedClosing, true))
            return;
        EXPECT_TRUE(sheet->isImporting());
        QTest::keyClick(sheet, Qt::Key_Escape);
        sheet->close();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(sheet->findChild<QAbstractButton *>(QStringLiteral("cancelImportButton"))->isEnabled());
    };
    // The sheet is the context object, so the connection also ends with it if it is deleted first.
    const QMetaObject::Connection closing =
        QObject::connect(&fixture.store(), &DeliveryStore::changed, sheet.data(), tryClosing);
    QTest::mouseClick(importButton, Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !sections.isEmpty(); }, fileWorkMilliseconds));
    QObject::disconnect(closing);
    // Guards against an empty pass: if the store had published nothing during the import, the
    // checks inside the lambda would not have run at all.
    EXPECT_TRUE(triedClosing);
    EXPECT_EQ(fixture.store().tasks().size(), before + 1);
    EXPECT_EQ(sections, QList<AppSection> {AppSection::review}); // a new task without a case folder waits for review
    // The sheet may outlive the navigation callback for a moment, so its deletion is waited for
    // rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 2000));
    EXPECT_FALSE(fixture.store().activeDownloadTaskID()); // nothing to download: no link, no notice
}

TEST_F(DashboardViewTest, DuplicateOfAFinallyIgnoredTaskOpensTheFinallyIgnoredSection)
{
    // A message already imported whose task was finally ignored meanwhile: the import returns that task.
    const QString link = QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=finally");
    // Gives the ignored task the link that is pasted below, which is what lets the import
    // recognise the message as one it already has.
    ASSERT_TRUE(awaitTask(DeliveryStoreTestAccess::updateTask(fixture.store(), fixture.tasks().finallyIgnored,
                                                              [link](DeliveryTask &task) { task.originalURL = link; })));
    const DeliveryTask finallyIgnored = *fixture.store().task(fixture.tasks().finallyIgnored);
    ASSERT_TRUE(finallyIgnored.isFinallyIgnored());
    QPointer<PastedMessageImportView> sheet = openImporter(*dashboard);
    sheet->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"))
        ->setPlainText(QStringLiteral("【北京市朝阳区人民法院】请查收 ") + *finallyIgnored.originalURL);
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("importMessageButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sections.isEmpty(); }, fileWorkMilliseconds));
    // The section follows the state of the task that the import returned, not the fact that
    // something was pasted.
    EXPECT_EQ(sections, QList<AppSection> {AppSection::finallyIgnored});
}

TEST_F(DashboardViewTest, ImportedTaskThatCanBeDownloadedOpensTheInboxAndStartsItsDownload)
{
    const QString link = QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=ready");
    const QUuid ready = fixture.tasks().readyToDownload;
    ASSERT_TRUE(awaitTask(DeliveryStoreTestAccess::updateTask(fixture.store(), ready,
                                                              [link](DeliveryTask &task) { task.originalURL = link; })));
    // Confirms the precondition: the task must be downloadable, or the import would have no reason
    // to open the inbox and start a download.
    ASSERT_TRUE(fixture.store().canDownload(*fixture.store().task(ready)));
    QPointer<PastedMessageImportView> sheet = openImporter(*dashboard);
    sheet->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"))
        ->setPlainText(QStringLiteral("【北京市朝阳区人民法院】请查收 ") + link);
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("importMessageButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sections.isEmpty(); }, fileWorkMilliseconds));
    EXPECT_EQ(sections, QList<AppSection> {AppSection::inbox});
    // A failed state is enough here: it shows that a download of this task was started, and the
    // test does not need one that succeeds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fixture.store().downloadState(ready).kind == CourtDownloadState::Kind::failed; }, fileWorkMilliseconds));
}

// The callback deletes the dashboard while the import is still returning through it. The sheet
// goes with it, and the code that runs after the navigation must cope with both being gone.
TEST_F(DashboardViewTest, ImportSurvivesTheDashboardBeingReplacedByTheNavigation)
{
    deleteOnNavigate = true;
    QPointer<PastedMessageImportView> sheet = openImporter(*dashboard);
    sheet->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"))
        ->setPlainText(QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初301号案件已受理。"));
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("importMessageButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sections.isEmpty(); }, fileWorkMilliseconds));
    EXPECT_TRUE(dashboard.isNull());
    EXPECT_TRUE(sheet.isNull());
    // Runs whatever is still queued after the deletion, so that a late event aimed at a deleted
    // widget would show up within this test.
    settle();
}

TEST_F(DashboardViewTest, FailedImportKeepsTheTextAndShowsTheStoreSentence)
{
    // Marks an archive as active, which makes the store refuse the import.
    DeliveryStoreTestAccess::setActiveArchiveTaskID(fixture.store(), fixture.tasks().downloaded);
    // Built directly, with no task to supplement and an empty completion callback, because this
    // test concerns the sheet and not the dashboard's reaction to it.
    QPointer<PastedMessageImportView> sheet = new PastedMessageImportView(fixture.store(), std::nullopt, {}, dashboard);
    sheet->open();
    auto *editor = sheet->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"));
    editor->setPlainText(QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初302号案件已受理。"));
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("importMessageButton")), Qt::LeftButton);
    // The refusal also arrives asynchronously; the sheet must have left its importing state before
    // the message and the controls are checked.
    awaitTask(fixture.store().drained());
    ASSERT_FALSE(sheet->isImporting());
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("当前正在同步、下载或归档，请完成后再导入短信。"));
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_FALSE(editor->toPlainText().isEmpty());
    EXPECT_TRUE(sheet->findChild<QAbstractButton *>(QStringLiteral("cancelImportButton"))->isEnabled());
    // A refused import leaves the sheet open for another try, so the test removes it itself.
    delete sheet.data();
}

TEST_F(DashboardViewTest, ClipboardTextIsTakenUnchangedAndABlankClipboardIsReported)
{
    QPointer<PastedMessageImportView> sheet = openImporter(*dashboard);
    auto *editor = sheet->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"));
    // Spaces and a line break count as no text: the editor stays empty and the sheet reports the
    // problem.
    QGuiApplication::clipboard()->setText(QStringLiteral(" \n "));
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("pasteFromClipboardButton")), Qt::LeftButton);
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("剪贴板中没有可读取的文字。"));
    EXPECT_TRUE(editor->toPlainText().isEmpty());

    const QString message = QStringLiteral("\n\n【北京市朝阳区人民法院】（2024）京0105民初304号案件已受理。\n");
    QGuiApplication::clipboard()->setText(message);
    // A successful paste clears the earlier error, and the line breaks around the message survive
    // in the editor.
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("pasteFromClipboardButton")), Qt::LeftButton);
    EXPECT_EQ(sheet->errorMessage(), std::nullopt);
    EXPECT_EQ(editor->toPlainText(), message);
}

TEST_F(DashboardViewTest, SupplementOfATaskThatIsGoneShowsTheStoreRefusal)
{
    int imported = 0;
    // A freshly made identifier matches no task in the store, which stands for a task that
    // vanished while the sheet was open. The callback counts completions and must stay at zero.
    QPointer<PastedMessageImportView> sheet = new PastedMessageImportView(
        fixture.store(), QUuid::createUuid(), [&](const PastedMessageImportResult &) { ++imported; }, dashboard);
    sheet->open();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("补充异常短信"));
    sheet->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"))
        ->setPlainText(QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初305号案件已受理。"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("resultColumn1"))->text(), QStringLiteral("北京市朝阳区人民法院"));
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("importMessageButton")), Qt::LeftButton);
    awaitTask(fixture.store().drained());
    ASSERT_FALSE(sheet->isImporting());
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("该异常事项已变化或不可补充，请刷新后重试。"));
    EXPECT_EQ(imported, 0);
    EXPECT_TRUE(sheet->isVisible());
    delete sheet.data();
}

TEST_F(DashboardViewTest, GuidanceLinkOpensTheSheetWhoseButtonCallsTheNavigator)
{
    QList<QUrl> opened;
    QList<DataConnectionGuidance> counterparts;
    // The URL opener refuses each address, so the navigator has to go through the whole candidate
    // list before it falls back to the second callback, which reports success.
    dashboard->setSystemSettingsNavigator(SystemSettingsNavigator(
        [&](const QUrl &url) {
            opened.append(url);
            return false;
        },
        [&](DataConnectionGuidance guidance) {
            counterparts.append(guidance);
            return SystemSettingsNavigator::Outcome::opened;
        }));
    // A failed sync together with a Messages connection that needs permission is the combination
    // for which the status card offers guidance; a sync still in progress would show a spinner
    // instead.
    DeliveryStoreTestAccess::setMessagesConnectionState(
        fixture.store(), ServiceConnectionState::permissionRequired(QStringLiteral("需要选择 Messages 数据库。")));
    DeliveryStoreTestAccess::setSyncState(fixture.store(), DeliverySyncState::failed(QStringLiteral("无法读取短信。")));
    dashboard->refresh();

    QTest::mouseClick(child("messagesGuidanceButton"), Qt::LeftButton);
    PermissionGuidanceSheet *sheet = dashboard->guidanceSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->guidance(), DataConnectionGuidance::messages);
    auto *open = sheet->findChild<QAbstractButton *>(QStringLiteral("openSystemSettingsButton"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    // The opened list equals the full candidate list, in order, because no address was accepted.
    // The fallback was then asked once, and its success means the sheet reports no failure.
    EXPECT_EQ(opened, SystemSettingsNavigator::candidateURLs(DataConnectionGuidance::messages));
    EXPECT_EQ(counterparts, QList<DataConnectionGuidance> {DataConnectionGuidance::messages});
    EXPECT_FALSE(sheet->navigationFailed());
}

TEST_F(DashboardViewTest, ClickingARecentRowSelectsTheTaskAndOpensTheInbox)
{
    const QUuid ready = fixture.tasks().readyToDownload;
    RecentDeliveriesSection *recent = dashboard->recentSection();
    QListView *table = recent->table();
    // indexOf returns -1 for a task that is not listed, so the check below stops the test before
    // that value is used as a row.
    const int row = int(recent->model()->taskIDs().indexOf(ready));
    ASSERT_GE(row, 0);
    const QModelIndex index = recent->model()->index(row);
    // The click uses viewport coordinates, and a row scrolled out of view would have a rectangle
    // outside the viewport.
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    EXPECT_EQ(fixture.store().selectedTaskID(), ready);
    EXPECT_EQ(sections, QList<AppSection> {AppSection::inbox});
}

// Each call adds one navigation, in call order, while the selection holds just the task opened
// last.
TEST_F(DashboardViewTest, OpeningAnIgnoredTaskShowsThePageThatListsIt)
{
    dashboard->openTask(fixture.tasks().finallyIgnored);
    dashboard->openTask(fixture.tasks().preliminarilyIgnored);
    EXPECT_EQ(sections, (QList<AppSection> {AppSection::finallyIgnored, AppSection::ignored}));
    EXPECT_EQ(fixture.store().selectedTaskID(), fixture.tasks().preliminarilyIgnored);
}

TEST_F(DashboardViewTest, SearchFiltersTheRecentTableAndBlanksAreNoSearch)
{
    RecentDeliveriesSection *recent = dashboard->recentSection();
    const int all = recent->model()->rowCount();
    // Blanks alone leave the row count and the default heading as they were.
    dashboard->setSearchText(QStringLiteral("   "));
    EXPECT_EQ(recent->model()->rowCount(), all);
    EXPECT_EQ(recent->headingDetail(), QStringLiteral("按收到时间排序"));
    // The blanks around the term are dropped before matching; kept, they would prevent this match.
    dashboard->setSearchText(QStringLiteral(" 民初104号 "));
    EXPECT_EQ(recent->model()->taskIDs(), QList<QUuid> {fixture.tasks().readyToDownload});
    EXPECT_EQ(recent->headingDetail(), QStringLiteral("找到 1 项"));
    dashboard->setSearchText(QStringLiteral("没有这个案号"));
    EXPECT_TRUE(recent->showsEmptyState());
    EXPECT_EQ(recent->emptyTitle(), QStringLiteral("没有匹配的送达事项"));
}

// Refreshes one model twice with an import in between and watches its signals: a reset would lose
// the view's scroll position and selection, while an insertion keeps them.
TEST(RecentDeliveriesModelTest, RefreshChangesRowsInPlace)
{
    UiStoreFixture fixture;
    RecentDeliveriesModel model(fixture.store());
    model.refresh({});
    const QList<QUuid> before = model.taskIDs();
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QList<int> inserted;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int first, int last) { inserted << first << last; });

    // Received in 2030, later than the fixture's tasks, so the new task sorts to the top.
    awaitTask(fixture.store().importPastedMessage(QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初303号案件已受理。"),
                                                  QDateTime(QDate(2030, 1, 1), QTime(9, 0), QTimeZone::utc())));
    model.refresh({});
    EXPECT_EQ(resets, 0);
    // First and last row are recorded as a pair, so {0, 0} means a single insertion of a single
    // row.
    EXPECT_EQ(inserted, (QList<int> {0, 0})); // the newest goes in at the top
    EXPECT_EQ(model.taskIDs().mid(1), before);
}

} // namespace
