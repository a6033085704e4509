/*
 * Registers screenshots of the dashboard, its status card and two sheets. Page shots build the
 * real view on the store they are handed, and some first push that store into a state through
 * DeliveryStoreTestAccess. Card shots need no store: each ProcessingStatusInput in a table is
 * turned into card content inside a CardStage. Registration happens while the program's static
 * objects are constructed, and the widgets are made later, when a factory is called. The order of
 * the constants matters, because the card table reads those defined above it.
 */
#include "ScreenshotRegistry.h"

#include "store/DeliveryStore.h"
#include "store/StoreTestSupport.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/dashboard/ProcessingStatusCard.h"
#include "ui/design/AppPalette.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/review/PastedMessageImportView.h"
#include "ui/settings/PermissionGuidanceSheet.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The page full, with the status card after a failed sync, and from a store without tasks.
const ScreenshotRegistration dashboardShot(QStringLiteral("dashboard"), ScreenshotFrame::detailArea,
                                           [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
                                               // The callback for switching sections does nothing,
                                               // since a shot holds this page alone and has nowhere
                                               // to go.
                                               return new DashboardView(store, metrics, [](AppSection) {});
                                           });

const ScreenshotRegistration dashboardCardShot(
    QStringLiteral("dashboard-syncFailed"), ScreenshotFrame::detailArea,
    [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
        // Both states are set before the view is built, so it is created with the failure already
        // in place. The changes are made to the store passed in and remain there afterwards.
        DeliveryStoreTestAccess::setSyncState(
            store, DeliverySyncState::failed(QStringLiteral("无法读取所选 Messages 数据库：文件不存在或无权读取。")));
        DeliveryStoreTestAccess::setMessagesConnectionState(
            store, ServiceConnectionState::permissionRequired(QStringLiteral("需要选择 Messages 数据库文件")));
        return new DashboardView(store, metrics, [](AppSection) {});
    });

// While the case root is re-checked after start-up: the run buttons wait for it.
const ScreenshotRegistration dashboardRecheckShot(QStringLiteral("dashboard-caseRootRecheck"), ScreenshotFrame::detailArea,
                                                  [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
                                                      // Checking is a passing state, so it is set by hand
                                                      // here instead of being caught during a real check.
                                                      DeliveryStoreTestAccess::setCaseDirectoryState(
                                                          store, ServiceConnectionState::checking());
                                                      return new DashboardView(store, metrics, [](AppSection) {});
                                                  });

const ScreenshotRegistration dashboardEmptyShot(QStringLiteral("dashboard-empty"), ScreenshotFrame::detailArea,
                                                [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                                    // The page needs a store without tasks, so the one
                                                    // passed in is ignored. The new store must live as
                                                    // long as the view that refers to it; making it a
                                                    // child of the view achieves that and frees both
                                                    // together.
                                                    auto *empty = new DeliveryStore({}, {}, {}, false);
                                                    auto *view = new DashboardView(*empty, metrics, [](AppSection) {});
                                                    empty->setParent(view);
                                                    return view;
                                                });

const ScreenshotRegistration dashboardSearchShot(
    QStringLiteral("dashboard-searchWithoutMatch"), ScreenshotFrame::detailArea,
    [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
        auto *view = new DashboardView(store, metrics, [](AppSection) {});
        // The search is applied through the view after construction, so the store keeps its tasks
        // and only the page is filtered.
        view->setSearchText(QStringLiteral("杭州"));
        return view;
    });

// The status card alone in each of its states, on the page's canvas and at a page's width.
class CardStage final : public QWidget
{
public:
    // Turns the input into card content by way of processingStatusContent, so a shot covers the
    // choice of wording as well as the drawing. The width is scaled by the metrics while the
    // height is left to the layout, which lets cards with more text become taller.
    CardStage(LayoutMetricsSource &metrics, const ProcessingStatusInput &input)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(26, 22, 26, 22);
        auto *card = new ProcessingStatusCard(metrics, this);
        card->setContent(processingStatusContent(input));
        layout->addWidget(card);
        setFixedWidth(metrics.metrics().s(900));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The temporary painter ends with this statement, so painting on the widget is finished
        // before the handler returns.
        QPainter(this).fillRect(rect(), AppPalette::color(AppPalette::canvas));
    }
};

// A fixed moment rather than the current time, so the completion time handed to the cards is the
// same on every run.
const QDateTime completedAt(QDate(2024, 5, 6), QTime(6, 30), QTimeZone::utc());
// Every count named here is above zero, so no figure is missing from the card merely because it is
// empty.
const DeliverySyncSummary sync {.scope = DeliveryProcessingScope::newMessages, .fetchedCount = 6, .importedCount = 3,
                                .duplicateCount = 2, .reviewCount = 1, .ignoredCount = 1, .resolvedReviewCount = 1};

// Pairs a shot's name with the input for its card. The name is later read as Latin-1, so it has to
// stay within ASCII.
struct CardShot {
    const char *name;
    ProcessingStatusInput input;
};

// Neighbouring entries differ in few fields, which makes the effect of each visible. Progress and
// stopping both stand at 2 of 5, but the second has cancellation requested. The finished run and
// the succeeded sync share one sync state, and only the former has an automation summary. Fields
// left out keep the defaults of ProcessingStatusInput.
const CardShot cardShots[] = {
    {"dashboard-card-syncing",
     {.isProcessingDeliveries = true, .activeProcessingScope = DeliveryProcessingScope::newMessages,
      .syncState = DeliverySyncState::syncing()}},
    {"dashboard-card-progress",
     {.isProcessingDeliveries = true, .activeProcessingScope = DeliveryProcessingScope::allDeliveries,
      .batchProgress = DeliveryBatchProgress {.totalCount = 5, .completedCount = 2, .archivedCount = 1,
                                              .currentCaseNumber = QStringLiteral("（2024）京0105民初104号")}}},
    {"dashboard-card-stopping",
     {.isProcessingDeliveries = true, .activeProcessingScope = DeliveryProcessingScope::newMessages,
      .batchProgress = DeliveryBatchProgress {.totalCount = 5, .completedCount = 2, .cancellationRequested = true}}},
    {"dashboard-card-archiveRefresh",
     {.isProcessingDeliveries = true, .isRefreshingPendingArchives = true,
      .pendingArchiveRefreshMessage = QStringLiteral("正在归档 1/3 项…")}},
    {"dashboard-card-runFinished",
     {.lastAutomationSummary = DeliveryAutomationSummary {.sync = sync, .archivedCount = 2},
      .syncState = DeliverySyncState::succeeded(sync, completedAt)}},
    {"dashboard-card-syncSucceeded", {.syncState = DeliverySyncState::succeeded(sync, completedAt)}},
    {"dashboard-card-syncOnly", {.syncState = DeliverySyncState::syncing()}},
    {"dashboard-card-permissionRequired",
     {.syncState = DeliverySyncState::failed(QStringLiteral("无法读取所选 Messages 数据库：文件不存在或无权读取。")),
      .messagesConnection = ServiceConnectionState::Kind::permissionRequired}},
};

// The lambda is called on the spot, and the bool exists only to make the loop run during static
// initialization. It must stay below cardShots: within one source file such objects are
// initialized from top to bottom, and an earlier loop would read entries not yet built.
const bool cardsRegistered = [] {
    for (const CardShot &shot : cardShots) {
        // The factory runs after the loop has ended, so it captures its own copy of the input
        // instead of a reference.
        const ProcessingStatusInput input = shot.input;
        ScreenshotRegistry::add({QString::fromLatin1(shot.name), ScreenshotFrame::natural,
                                 [input](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                     return new CardStage(metrics, input);
                                 }});
    }
    return true;
}();

// The pasted-message sheet: new, with a message typed, and supplementing a review task.
const ScreenshotRegistration importSheetShot(QStringLiteral("pasted-message-import"), ScreenshotFrame::natural,
                                             [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
                                                 // No review task is passed, which opens the sheet
                                                 // for a new message.
                                                 return new PastedMessageImportView(store, std::nullopt, {});
                                             });

const ScreenshotRegistration importSheetTypedShot(
    QStringLiteral("pasted-message-import-typed"), ScreenshotFrame::natural,
    [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
        auto *sheet = new PastedMessageImportView(store, std::nullopt, {});
        // The editor is looked up by object name and used unchecked, so renaming it in the sheet
        // breaks this shot. Setting the text emits textChanged, so whatever the sheet ties to that
        // signal reacts as it would to typing.
        sheet->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"))
            ->setPlainText(QStringLiteral("【上海市浦东新区人民法院】你申请执行与张三、李四借款合同纠纷一案，(2024)沪0115执100号"
                                          "案件的文书已送达，请点击 https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/"
                                          "index?qdbh=a&sdbh=b&sdsin=c 查看。"));
        return sheet;
    });

const ScreenshotRegistration supplementSheetShot(
    QStringLiteral("pasted-message-supplement"), ScreenshotFrame::natural,
    [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
        // Takes the first task that is pending review. If the store has none, the value stays
        // empty and the sheet opens as it does for a new message.
        std::optional<QUuid> review;
        for (const DeliveryTask &task : store.tasks()) {
            if (task.status == DeliveryTaskStatus::pendingReview) {
                review = task.id;
                break;
            }
        }
        return new PastedMessageImportView(store, review, {});
    });

const ScreenshotRegistration guidanceSheetShot(QStringLiteral("dashboard-guidance-messages"), ScreenshotFrame::natural,
                                               [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
                                                   // The sheet gets its own navigator and needs neither
                                                   // the store nor the metrics.
                                                   return new PermissionGuidanceSheet(DataConnectionGuidance::messages,
                                                                                      SystemSettingsNavigator());
                                               });

} // namespace
