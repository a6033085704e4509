/*
 * Joins the dashboard's widgets to the store: store changes are gathered into one queued refresh,
 * which recomputes the busy rules, counts and rows and hands them to the child widgets. User
 * actions go the other way, to the store or to the navigation callback. Style changes rebuild the
 * layouts for the breakpoint and then measure them, while resizes just measure. The readability of
 * the messages database is looked up in the background and comes back through another refresh.
 * Navigation may destroy the view, so handlers navigate last or continue on copies.
 */
#include "ui/dashboard/DashboardView.h"

#include "platform/core/ConcurrentRun.h"
#include "platform/core/FileLane.h"
#include "store/DeliveryStore.h"
#include "ui/dashboard/DashboardCounts.h"
#include "ui/dashboard/DashboardNavigation.h"
#include "ui/dashboard/DashboardSafetyState.h"
#include "ui/dashboard/OverviewMetricValues.h"
#include "ui/dashboard/PipelineStrip.h"
#include "ui/dashboard/PriorityPanel.h"
#include "ui/dashboard/ProcessingStatusCard.h"
#include "ui/dashboard/RecentDeliveriesSection.h"
#include "ui/dashboard/StatusColumn.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppPageTitle.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SurfaceCard.h"
#include "ui/review/PastedMessageImportView.h"
#include "ui/settings/PermissionGuidanceSheet.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// Uses the date of the value as given, so the caller converts it to the wanted zone first. The
// locale is fixed to Chinese, whatever the system language is.
QString todayText(const QDateTime &now)
{
    return QLocale(QLocale::Chinese, QLocale::China).toString(now.date(), QStringLiteral("yyyy年M月d日 dddd"));
}

// Widget sizes are integers while the geometry keeps fractions; 377.44 becomes 377, and halves
// round away from zero.
int whole(double length)
{
    return int(std::lround(length));
}

// Whether the file is there to read; nothing while another read of it has not returned, which this look
// neither waits for nor joins with a thread of its own.
std::optional<bool> isReadableFile(const QString &path)
{
    const FileLane::Held lane = FileLane::tryTake(path);
    if (!lane)
        return std::nullopt;
    const QFileInfo file(path);
    // A directory can be readable too, so being a regular file is tested as well.
    return file.isFile() && file.isReadable();
}

} // namespace

// The store and the metrics are kept by reference and must outlive the view. Widgets created here
// without a parent get one when they are added to a layout or to the scroll area.
DashboardView::DashboardView(DeliveryStore &store, const LayoutMetricsSource &metrics, AppSectionNavigator onNavigate,
                             QWidget *parent)
    : QWidget(parent), m_store(store), m_metrics(metrics), m_onNavigate(std::move(onNavigate)),
      m_settingsNavigator(SystemSettingsNavigator::defaultOpenURL, SystemSettingsNavigator::storeCounterpart(store, this)),
      m_clock([] { return QDateTime::currentDateTime(); }), m_scroll(new QScrollArea(this)), m_page(new QWidget),
      m_sections(new QVBoxLayout(m_page)), m_header(new QWidget),
      m_title(new AppPageTitle(metrics, QStringLiteral("本地送达处置"), QStringLiteral("送达工作台"), {}, std::nullopt,
                               AppPalette::accent)),
      m_search(new AppSearchField(metrics, QStringLiteral("搜索案号或法院"))),
      m_pasteButton(new AppButton(metrics, AppButton::Style::secondary, QStringLiteral("粘贴短信"),
                                  QStringLiteral("doc.on.clipboard"))),
      m_processNewButton(new AppButton(metrics, AppButton::Style::primary, QStringLiteral("处理新收"),
                                       QStringLiteral("bolt.shield.fill"))),
      m_processAllButton(new AppButton(metrics, AppButton::Style::secondary, QStringLiteral("完整处理"),
                                       QStringLiteral("arrow.triangle.2.circlepath"))),
      m_runButtons(new QWidget), m_pipelineCard(new SurfaceCard(metrics, 0, SurfaceCard::Height::content)),
      m_pipeline(new PipelineStrip(metrics)), m_statusCard(new ProcessingStatusCard(metrics)),
      m_upperRow(new QWidget), m_lowerRow(new QWidget), m_panels(new QWidget),
      m_statusColumn(new StatusColumn(metrics)), m_recent(new RecentDeliveriesSection(store, metrics))
{
    setObjectName(QStringLiteral("dashboard"));
    // These four are the widgets whose changed height needs can alter the row heights;
    // eventFilter() listens for their layout requests.
    for (QWidget *watched : {m_upperRow, m_lowerRow, m_panels, static_cast<QWidget *>(m_statusColumn)})
        watched->installEventFilter(this);
    m_search->setObjectName(QStringLiteral("dashboardSearch"));
    m_pasteButton->setObjectName(QStringLiteral("pasteMessageButton"));
    m_pasteButton->setToolTip(QStringLiteral("从任意手机复制完整 12368 短信，导入后继续案件匹配和下载"));
    m_pasteButton->setAccessibleName(QStringLiteral("粘贴短信"));
    m_processNewButton->setObjectName(QStringLiteral("processNewMessagesButton"));
    m_processNewButton->setAccessibleName(QStringLiteral("仅处理新收短信"));
    m_processAllButton->setObjectName(QStringLiteral("processAllDeliveriesButton"));
    m_processAllButton->setAccessibleName(QStringLiteral("完整处理所有送达"));

    // The run buttons have a container of their own, so their gap can be smaller than the one
    // between the other controls.
    auto *runs = new QHBoxLayout(m_runButtons);
    runs->setContentsMargins(0, 0, 0, 0);
    runs->addWidget(m_processNewButton);
    runs->addWidget(m_processAllButton);

    m_pipelineCard->contentLayout()->addWidget(m_pipeline);
    // refresh() fills the panels by position, so there must be at least as many here as
    // priorityPanels() returns.
    for (int position = 0; position < 3; ++position) {
        auto *panel = new PriorityPanel(metrics);
        panel->setObjectName(QStringLiteral("priorityPanel%1").arg(position + 1));
        connect(panel, &PriorityPanel::navigationRequested, this, &DashboardView::navigate);
        m_priorityPanels.append(panel);
    }

    m_sections->addWidget(m_header);
    m_sections->addWidget(m_pipelineCard);
    m_sections->addWidget(m_statusCard);
    m_sections->addWidget(m_upperRow);
    m_sections->addWidget(m_lowerRow);
    // Takes up surplus height, so the sections stay at the top instead of spreading out.
    m_sections->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    m_scroll->setWidget(m_page);
    // The page follows the viewport's width, which is why a horizontal bar is not needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the page leave their backgrounds unfilled, so the canvas colour painted by
    // this view shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_page->setAutoFillBackground(false);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_scroll);

    // Typing filters just the recent deliveries; the counts and panels describe the whole list and
    // stay as they are.
    connect(m_search, &AppSearchField::textChanged, this, [this](const QString &text) { m_recent->refresh(text); });
    connect(m_pasteButton, &QAbstractButton::clicked, this, &DashboardView::presentPastedMessageImporter);
    connect(m_processNewButton, &QAbstractButton::clicked, this,
            [this] { startProcessing(DeliveryProcessingScope::newMessages); });
    connect(m_processAllButton, &QAbstractButton::clicked, this,
            [this] { startProcessing(DeliveryProcessingScope::allDeliveries); });
    connect(m_pipeline, &PipelineStrip::stageActivated, this, &DashboardView::navigate);
    connect(m_statusCard, &ProcessingStatusCard::stopRequested, this, [this] { m_store.cancelProcessing(); });
    connect(m_statusCard, &ProcessingStatusCard::guidanceRequested, this, &DashboardView::showMessagesGuidance);
    connect(m_recent, &RecentDeliveriesSection::taskActivated, this, &DashboardView::openTask);
    connect(m_recent, &RecentDeliveriesSection::showAllRequested, this, [this] { navigate(AppSection::inbox); });
    // Goes through the queued refresh, since one store operation may announce several changes in a
    // row.
    connect(&m_store, &DeliveryStore::changed, this, &DashboardView::scheduleRefresh);

    // The first refresh can reach relayout(), which reads the row layouts created by arrange(), so
    // the style is hooked up before it.
    followStyle(this, metrics, [this] { applyStyle(); });
    refresh();
}

DashboardView::~DashboardView() = default;

PastedMessageImportView *DashboardView::pastedMessageImporter() const
{
    return m_importer;
}

PermissionGuidanceSheet *DashboardView::guidanceSheet() const
{
    return m_guidanceSheet;
}

void DashboardView::setSystemSettingsNavigator(SystemSettingsNavigator navigator)
{
    // showMessagesGuidance() passes this navigator to a sheet when it creates one, so it has to be
    // set before that.
    m_settingsNavigator = std::move(navigator);
}

// The date line and today's count depend on the clock, so both are renewed at once. The new clock
// must be callable, because refresh() calls it here.
void DashboardView::setClock(Clock clock)
{
    m_clock = std::move(clock);
    refresh();
}

QString DashboardView::searchText() const
{
    return m_search->text();
}

void DashboardView::setSearchText(const QString &text)
{
    m_search->setText(text);
    // Refreshes the list directly, so the result does not depend on the field signalling a change
    // made by code.
    m_recent->refresh(text);
}

void DashboardView::scheduleRefresh()
{
    // One refresh per turn of the event loop, however many changes the store announced meanwhile.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    // With this view as the context object, Qt drops the queued call if the view is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so that a change announced during it queues another pass
            // instead of being lost.
            m_refreshScheduled = false;
            refresh();
        },
        Qt::QueuedConnection);
}

// Pulls the full state from the store instead of tracking what changed, so it can be called at any
// time. One pass uses one set of counts for the pipeline, the panels and the metrics, which keeps
// their numbers consistent with each other.
void DashboardView::refresh()
{
    const DeliveryStore &store = m_store;
    const DashboardBusyState busy = dashboardBusyState({
        .isProcessingDeliveries = store.isProcessingDeliveries(),
        .syncState = store.syncState().kind,
        .hasActiveDownload = store.activeDownloadTaskID().has_value(),
        .hasActiveArchive = store.activeArchiveTaskID().has_value(),
        .isReindexingCaseRoot = store.caseDirectoryConnectionState().kind == ServiceConnectionState::Kind::checking,
        .isPreparingLocalServices = store.isPreparingLocalServices(),
        .isSwitchingMessagesDatabase = store.isSwitchingMessagesDatabase(),
        .hasLastAutomationSummary = store.lastAutomationSummary().has_value(),
    });
    // Compared before m_busy is overwritten, since afterwards the old value is gone.
    const bool cardChanged = busy.showsSyncStatus != m_busy.showsSyncStatus;
    m_busy = busy;
    m_processNewButton->setEnabled(!busy.areRunsDisabled);
    m_processAllButton->setEnabled(!busy.areRunsDisabled);
    m_processNewButton->setToolTip(busy.processNewHelp);
    m_processAllButton->setToolTip(busy.processAllHelp);
    m_pasteButton->setEnabled(!busy.isPasteDisabled);

    m_statusCard->setVisible(busy.showsSyncStatus);
    m_statusCard->setContent(processingStatusContent({
        .isProcessingDeliveries = store.isProcessingDeliveries(),
        .activeProcessingScope = store.activeProcessingScope(),
        .isRefreshingPendingArchives = store.isRefreshingPendingArchives(),
        .pendingArchiveRefreshMessage = store.pendingArchiveRefreshMessage(),
        .batchProgress = store.batchProgress(),
        .lastAutomationSummary = store.lastAutomationSummary(),
        .syncState = store.syncState(),
        .messagesConnection = store.messagesConnectionState().kind,
    }));

    // One reading of the clock serves both the date line and today's count, so they cannot
    // disagree around midnight.
    const QDateTime now = m_clock();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    m_title->setSubtitle(todayText(now.toTimeZone(zone)));
    const DashboardCounts counts = dashboardCounts(
        store.tasks(), [&store](const DeliveryTask &task) { return store.canDownload(task); }, now, zone);
    m_pipeline->setStages(pipelineStages(counts));
    // The counts hold positions in the store's task list, so the panels must be built from the
    // same list before it can change.
    const QList<PriorityPanelContent> panels = priorityPanels(store.tasks(), counts, zone);
    for (qsizetype position = 0; position < panels.size(); ++position)
        m_priorityPanels.at(position)->setContent(panels.at(position));
    m_statusColumn->setMetricValues(overviewMetricValues(counts));
    m_statusColumn->setSafetyRows(dashboardSafetyRows({.messages = store.messagesConnectionState(),
                                                       .caseDirectory = store.caseDirectoryConnectionState(),
                                                       .audit = store.auditConnectionState(),
                                                       .settings = store.settings(),
                                                       .messagesDatabaseReadable = m_messagesDatabaseReadable}));
    // One probe runs at a time, and the safety row shows the last known answer meanwhile.
    if (!m_isProbingMessagesDatabase) {
        // Set before the coroutine starts: if it finished without suspending, setting the flag
        // afterwards would leave it on and block later probes.
        m_isProbingMessagesDatabase = true;
        m_tasks.start(probeMessagesDatabase(store.messagesDatabasePath()));
    }
    m_recent->refresh(m_search->text());
    // The card's presence is the one part of the busy state that enters the page geometry, so
    // other changes need no new measuring here.
    if (cardChanged)
        relayout();
}

// Takes the path by value, because a reference could dangle once the coroutine suspends.
QCoro::Task<> DashboardView::probeMessagesDatabase(QString path)
{
    // Runs the file check concurrently, so that a slow disk or network folder does not hold up the
    // interface.
    QCoro::Task<std::optional<bool>> probing = runConcurrently([path] { return isReadableFile(path); });
    const std::optional<bool> looked = co_await m_tasks.bound(std::move(probing));
    m_isProbingMessagesDatabase = false;
    // No answer means the file was being read by someone else; the previous answer then stands, so
    // a row shown as authorised does not flicker.
    const bool readable = looked.value_or(m_messagesDatabaseReadable);
    // A refresh starts a probe, so scheduling one for an unchanged answer would go round forever.
    // When false turns to true, one refresh follows, its probe finds true again and the cycle
    // ends.
    if (readable == m_messagesDatabaseReadable)
        co_return;
    m_messagesDatabaseReadable = readable;
    scheduleRefresh();
}

void DashboardView::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_sections->setSpacing(metrics.s(18));
    static_cast<QHBoxLayout *>(m_runButtons->layout())->setSpacing(metrics.s(7));
    m_pipeline->layout()->setContentsMargins(metrics.s(14), 0, metrics.s(14), 0);
    // The layouts are rebuilt first, because relayout() reads their minimum sizes.
    arrange();
    relayout();
}

// Rebuilds the layouts for the current breakpoint around the existing widgets. The old layouts are
// deleted first, since a widget does not accept a second one; this leaves the widgets inside them
// alive, and on the first call there is nothing to delete.
void DashboardView::arrange()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const bool expansive = metrics.breakpoint == Breakpoint::expansive;
    const bool compact = metrics.breakpoint == Breakpoint::compact;

    // Header: the title above the controls at compact, one row otherwise.
    delete m_header->layout();
    // Created without a parent; the header's layout adopts it in addLayout() below.
    auto *controls = new QHBoxLayout;
    controls->addWidget(m_search, compact ? 1 : 0);
    controls->addWidget(m_pasteButton);
    controls->addWidget(m_runButtons);
    if (compact) {
        auto *column = new QVBoxLayout(m_header);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(metrics.s(14));
        controls->setSpacing(metrics.s(12));
        column->addWidget(m_title);
        column->addLayout(controls);
        // Lifts the fixed width that relayout() set at a wider breakpoint, which would otherwise
        // keep the field from filling the row.
        m_search->setMinimumWidth(0);
        m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(metrics.s(24));
        controls->setSpacing(metrics.s(24));
        row->addWidget(m_title, 0, Qt::AlignVCenter);
        row->addSpacing(metrics.s(32));
        row->addStretch(1);
        row->addLayout(controls);
    }

    // The two rows.
    delete m_panels->layout();
    auto *panels = new QBoxLayout(expansive ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_panels);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(metrics.s(expansive ? 16 : 12));
    // Side by side, the panels share the width equally. Top alignment keeps each at its own height
    // instead of stretching it to the row.
    for (PriorityPanel *panel : std::as_const(m_priorityPanels))
        panels->addWidget(panel, expansive ? 1 : 0, Qt::AlignTop);
    if (!expansive)
        panels->addStretch(1);

    delete m_upperRow->layout();
    delete m_lowerRow->layout();
    auto *upper = new QHBoxLayout(m_upperRow);
    auto *lower = new QHBoxLayout(m_lowerRow);
    for (QHBoxLayout *row : {upper, lower}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(metrics.s(18));
    }
    // The status column changes rows: beside the recent deliveries when expansive, beside the
    // stacked panels otherwise. Adding it to a layout also moves it to that row's widget.
    if (expansive) {
        upper->addWidget(m_panels);
        lower->addWidget(m_recent, 1);
        lower->addWidget(m_statusColumn);
    } else {
        upper->addWidget(m_panels, 1);
        upper->addWidget(m_statusColumn);
        lower->addWidget(m_recent, 1);
    }
    m_arrangedFor = metrics.breakpoint;
}

// Applies the geometry for the current size and needs the layouts from arrange() to exist. It runs
// after resizes, style changes, the card's appearance and layout requests from the rows, so
// repeating it with unchanged values must have no further effect.
void DashboardView::relayout()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    // Measures the view and not the page, because the page grows with its content and would feed
    // its own height back into the result.
    m_geometry = dashboardPageGeometry({.width = double(width()),
                                        .height = double(height()),
                                        .metrics = metrics,
                                        .showsSyncStatus = m_busy.showsSyncStatus});
    const DashboardPageGeometry &g = m_geometry;
    m_sections->setContentsMargins(g.horizontalPadding, g.topPadding, g.horizontalPadding, g.bottomPadding);
    if (metrics.breakpoint != Breakpoint::compact)
        m_search->setFixedWidth(g.searchFieldWidth);
    // Set before the minimum heights are read, so that they are measured under the column's new
    // width.
    m_statusColumn->setFixedWidth(whole(g.statusColumnWidth));
    // A row never cuts its content: when the cards need more than the row's height the page grows and scrolls.
    const int upper = std::max(whole(g.upperRowHeight), m_upperRow->layout()->minimumSize().height());
    const int lower = std::max(whole(g.lowerRowHeight), m_lowerRow->layout()->minimumSize().height());
    // If the geometry gives the upper row 350 but its layout needs 380, the row becomes 380 and
    // the page may scroll, even where the geometry alone would have fitted.
    const bool grown = upper > whole(g.upperRowHeight) || lower > whole(g.lowerRowHeight);
    // Setting an unchanged height does nothing in Qt, so the layout requests caused by this method
    // die out once the heights settle.
    m_upperRow->setFixedHeight(upper);
    m_lowerRow->setFixedHeight(lower);
    const bool scrolls = g.scrolls || grown;
    // When the page is meant to fit, the bar stays off and the position returns to the top;
    // otherwise an earlier scroll offset could leave the header out of sight.
    m_scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!scrolls)
        m_scroll->verticalScrollBar()->setValue(0);
}

// Just observes: the event goes on to its widget as usual. The zero timer moves the measuring out
// of the event being delivered, and is dropped if the view is destroyed before it fires.
bool DashboardView::eventFilter(QObject *watched, QEvent *event)
{
    // A card that needs more height than before (a summary going to two rows, the overview's grid) asks
    // its row to lay out again: the rows' heights follow.
    if (event->type() == QEvent::LayoutRequest
        && (watched == m_upperRow || watched == m_lowerRow || watched == m_panels || watched == m_statusColumn))
        QTimer::singleShot(0, this, &DashboardView::relayout);
    return QWidget::eventFilter(watched, event);
}

void DashboardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column width and the row heights depend on the view's size, so they are computed again.
    relayout();
}

void DashboardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::canvas));
}

void DashboardView::navigate(AppSection section)
{
    // The callback may delete this view: call it on a copy, as the last thing done.
    const AppSectionNavigator onNavigate = m_onNavigate;
    onNavigate(section);
}

void DashboardView::startProcessing(DeliveryProcessingScope scope)
{
    // Nothing is updated here; the buttons and the card follow when the store announces its
    // change.
    m_store.startProcessing(scope);
}

void DashboardView::openTask(const QUuid &taskID)
{
    const std::optional<DeliveryTask> task = m_store.task(taskID);
    // Selected before navigating, so the page that opens finds its task, and because the view may
    // be gone afterwards. An ID the store no longer knows leads to the inbox.
    m_store.setSelectedTaskID(taskID);
    navigate(task ? DashboardNavigation::sectionShowing(*task) : AppSection::inbox);
}

void DashboardView::handlePastedMessageImported(const PastedMessageImportResult &result)
{
    // Navigating may delete this view; only these copies are used after it.
    const QPointer<DeliveryStore> store(&m_store);
    const AppSectionNavigator onNavigate = m_onNavigate;
    // Read from the store instead of the import result, so the section matches the task's present
    // status.
    const std::optional<DeliveryTask> task = m_store.task(result.taskID);
    if (!task) {
        onNavigate(AppSection::inbox);
        return;
    }
    onNavigate(DashboardNavigation::sectionListing(*task));
    if (!store)
        return;
    // Looked up again because navigation runs other code that may have changed or removed the
    // task; the download guard must judge its present state.
    const std::optional<DeliveryTask> current = store->task(result.taskID);
    if (current && store->canDownload(*current)) {
        // The download runs to its end on its own; the store publishes its progress and outcome.
        store->own(store->download(current->id));
    }
}

void DashboardView::presentPastedMessageImporter()
{
    // One importer at a time. The button's state is tested too, so a call that does not come from
    // a click obeys the same busy rule.
    if (m_importer || !m_pasteButton->isEnabled())
        return;
    // The callback holds a guarded pointer, so a result that arrives after the view is destroyed
    // is ignored.
    const QPointer<DashboardView> self(this);
    m_importer = new PastedMessageImportView(
        m_store, std::nullopt,
        [self](const PastedMessageImportResult &result) {
            if (self)
                self->handlePastedMessageImported(result);
        },
        this);
    m_importer->open();
}

void DashboardView::showMessagesGuidance()
{
    // A repeated request while a sheet exists does not stack a second one.
    if (m_guidanceSheet)
        return;
    m_guidanceSheet = new PermissionGuidanceSheet(DataConnectionGuidance::messages, m_settingsNavigator, &m_store, this);
    // The sheet deletes itself when closed, so a plain pointer to it must not be used after that.
    m_guidanceSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_guidanceSheet->open();
}
