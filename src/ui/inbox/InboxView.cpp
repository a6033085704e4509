/*
 * Builds one inbox page: a header with search and actions, the task lists, and a detail area that
 * shows the selected task or a placeholder. Store signals, style changes, search and filter edits
 * all go through scheduleRefresh, which gathers them into one queued refresh. That refresh reads
 * the store again, filters the tasks, repairs the selection when needed and hands the results to
 * the widgets. The selection is kept in the store, so choosing a row writes it there and the page
 * follows the store's signal. The two archive actions are coroutines that may outlive the page and
 * check for that before touching it again.
 */
#include "ui/inbox/InboxView.h"

#include "model/ArchiveBatchSummary.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/AppPageTitle.h"
#include "ui/design/AppPalette.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/CardFill.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolIcon.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailActionBar.h"
#include "ui/inbox/DetailWidgets.h"
#include "ui/inbox/InboxColumnCard.h"
#include "ui/inbox/InboxPageContent.h"
#include "ui/inbox/InboxTaskFiltering.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keeps the order of the tasks and adds the download state, which the store holds separately from
// the task. The pointers have to stay valid while this runs.
QList<InboxTaskRowInput> rowInputs(const InboxTaskRefs &tasks, const DeliveryStore &store)
{
    QList<InboxTaskRowInput> rows;
    rows.reserve(tasks.size());
    for (const DeliveryTask *task : tasks)
        rows.append(InboxTaskRowInput::of(*task, store.downloadState(task->id)));
    return rows;
}

} // namespace

// Creates the widgets once; later changes just fill, show or hide them. The store and the layout
// source are kept by reference and must outlive the page.
InboxView::InboxView(DeliveryStore &store, LayoutMetricsSource &layout, InboxScope scope, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_layout(layout)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("inboxView"));
    const InboxPageTitles titles = inboxPageTitles(scope);
    setWindowTitle(titles.title);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_header = new QHBoxLayout;
    m_title = new AppPageTitle(layout, QStringLiteral("送达台账"), titles.title, titles.subtitle, 0, AppPalette::accent);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_header->addWidget(m_title, 0, Qt::AlignVCenter);
    m_header->addStretch(1);
    m_search = new AppSearchField(layout, QStringLiteral("搜索案号、法院或文书"));
    m_search->setObjectName(QStringLiteral("searchField"));
    connect(m_search, &AppSearchField::textChanged, this, &InboxView::setSearchText);
    m_header->addWidget(m_search, 0, Qt::AlignVCenter);
    // Asked with nothing but the scope, to decide whether this page has a status picker. The
    // choice is made once, so later code tests m_statusPicker before using it.
    const InboxHeaderControls controls = inboxHeaderControls({.scope = scope});
    if (controls.showsStatusPicker) {
        m_statusPicker = new QComboBox;
        m_statusPicker->setObjectName(QStringLiteral("statusPicker"));
        m_statusPicker->setToolTip(QStringLiteral("状态"));
        // The items are added before the signal is connected. The first one makes itself current
        // and would otherwise call setStatusFilter during construction.
        for (InboxStatusFilter filter : allCasesOf(InboxStatusFilter {}))
            m_statusPicker->addItem(statusFilterLabel(filter), rawValue(filter));
        // Turns the row back into a filter through the same list that filled the picker, so the
        // order of the two cannot drift apart.
        connect(m_statusPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
            setStatusFilter(allCasesOf(InboxStatusFilter {}).at(index));
        });
        m_header->addWidget(m_statusPicker, 0, Qt::AlignVCenter);
    }
    // The other pages do not create these buttons, so refresh() checks both pointers.
    if (scope == InboxScope::downloaded) {
        m_archiveMatched = new QPushButton(QStringLiteral("归档已匹配"));
        m_archiveMatched->setObjectName(QStringLiteral("archiveMatched"));
        connect(m_archiveMatched, &QPushButton::clicked, this, [this] { m_tasks.start(archiveAllArchivable()); });
        m_header->addWidget(m_archiveMatched, 0, Qt::AlignVCenter);
        m_refreshButton = new AppButton(layout, AppButton::Style::primary, QStringLiteral("重读目录并归档"),
                                        QStringLiteral("archivebox.fill"));
        m_refreshButton->setObjectName(QStringLiteral("refreshPendingArchives"));
        m_refreshButton->setToolTip(QStringLiteral("为案件文件夹补上案号后，重读现有案件根目录，并归档形成唯一匹配的待归档"
                                                   "文书；无需重新下载"));
        connect(m_refreshButton, &AppButton::clicked, this, [this] { m_tasks.start(refreshPendingArchives()); });
        m_header->addWidget(m_refreshButton, 0, Qt::AlignVCenter);
    }
    page->addLayout(m_header);

    m_refreshMessage = new AppLabel(layout, {}, AppFontStyle::style(AppTextStyle::callout), AppPalette::textPrimary);
    m_refreshMessage->setObjectName(QStringLiteral("pendingArchiveRefreshMessage"));
    m_refreshMessage->setWordWrap(true);
    m_refreshMessage->hide();
    page->addWidget(m_refreshMessage);
    m_batchSummaryLine = new AppLabel(layout, {}, AppFontStyle::style(AppTextStyle::callout), AppPalette::textPrimary);
    m_batchSummaryLine->setObjectName(QStringLiteral("archiveBatchSummary"));
    m_batchSummaryLine->setWordWrap(true);
    m_batchSummaryLine->hide();
    page->addWidget(m_batchSummaryLine);

    m_masterDetail = new QHBoxLayout;
    m_pendingColumn = new InboxColumnCard(layout, InboxCard::pending);
    m_archivedColumn = new InboxColumnCard(layout, InboxCard::archived);
    m_singleList = new InboxColumnCard(layout, InboxCard::single);
    // All three cards exist from the start and are wired alike. refresh() shows either the pair or
    // the single list, so a change of breakpoint needs no rebuilding.
    for (InboxColumnCard *card : {m_pendingColumn, m_archivedColumn, m_singleList}) {
        m_masterDetail->addWidget(card, 0);
        connect(card, &InboxColumnCard::taskChosen, this, &InboxView::chooseTask);
        connect(card, &InboxColumnCard::processNewMessagesRequested, this,
                [this] { m_store.startProcessing(DeliveryProcessingScope::newMessages); });
    }
    m_detailPart = new QStackedWidget;
    m_detailPart->setObjectName(QStringLiteral("detailPart"));
    m_detail = new DeliveryDetailView(store, layout, scope);
    DetailActionBar::install(*m_detail);
    m_placeholder = new SurfaceCard(layout, 0, SurfaceCard::Height::fill);
    m_placeholder->setObjectName(QStringLiteral("detailPlaceholder"));
    fillCardHeight(m_placeholder);
    auto *placeholderStack = new QVBoxLayout;
    auto *placeholderSymbol = new SymbolIcon(QStringLiteral("tray.full"), AppPalette::informational);
    auto *placeholderTitle = new AppLabel(layout, QStringLiteral("选择一项送达"), AppFontStyle::style(AppTextStyle::headline),
                                          AppPalette::textPrimary);
    auto *placeholderMessage = new AppLabel(layout, QStringLiteral("查看短信解析、案件匹配、下载状态和处理留痕。"),
                                            AppFontStyle::style(AppTextStyle::caption), AppPalette::textSecondary);
    placeholderStack->addStretch(1);
    placeholderStack->addWidget(placeholderSymbol, 0, Qt::AlignHCenter);
    placeholderStack->addWidget(placeholderTitle, 0, Qt::AlignHCenter);
    placeholderStack->addWidget(placeholderMessage, 0, Qt::AlignHCenter);
    placeholderStack->addStretch(1);
    m_placeholder->contentLayout()->addLayout(placeholderStack, 1);
    m_detailPart->addWidget(m_detail);
    m_detailPart->addWidget(m_placeholder);
    // The placeholder stands here until a refresh finds a selected task among the filtered ones.
    m_detailPart->setCurrentWidget(m_placeholder);
    // The cards have a stretch of 0 and the detail part has 1, so spare width goes to the detail.
    m_masterDetail->addWidget(m_detailPart, 1);
    page->addLayout(m_masterDetail, 1);

    // The placeholder's parts have no members of their own and are captured by pointer. The page
    // owns them through its layouts, so they last as long as it does.
    followStyle(this, layout, [this, placeholderStack, placeholderSymbol] {
        const ResponsiveLayoutMetrics &metrics = m_layout.metrics();
        placeholderStack->setSpacing(metrics.s(12));
        placeholderSymbol->setPixelSize(metrics.t(29));
        applyStyle();
    });
    connect(&m_store, &DeliveryStore::changed, this, &InboxView::scheduleRefresh);
    // The first filling is queued too and therefore runs after the constructor has returned.
    scheduleRefresh();
}

void InboxView::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_layout.metrics();
    m_header->setSpacing(metrics.s(18));
    m_header->setContentsMargins(metrics.s(20), metrics.s(18), metrics.s(20), metrics.s(18));
    m_search->setFixedWidth(inboxSearchFieldWidth(metrics));
    if (m_statusPicker)
        m_statusPicker->setFixedWidth(metrics.s(118));
    for (AppLabel *line : {m_refreshMessage, m_batchSummaryLine})
        line->setContentsMargins(metrics.s(20), 0, metrics.s(20), metrics.s(10));
    m_masterDetail->setSpacing(metrics.s(12));
    m_masterDetail->setContentsMargins(metrics.s(20), 0, metrics.s(20), metrics.s(20));
    for (InboxColumnCard *card : {m_pendingColumn, m_archivedColumn, m_singleList})
        card->setWidths(inboxCardWidths(card->card(), metrics.breakpoint));
    m_detailPart->setMinimumWidth(metrics.s(inboxDetailMinimumWidth(metrics.breakpoint)));
    // The breakpoint also decides between two columns and one list, so new metrics need a full
    // refresh and not just a repaint.
    scheduleRefresh();
    update();
}

void InboxView::setSearchText(const QString &text)
{
    // Typing and calls from code both end up here. m_searchText is set before the field, so the
    // textChanged that setText causes comes back with an equal text and stops at this check.
    if (text == m_searchText)
        return;
    m_searchText = text;
    if (m_search->text() != text)
        m_search->setText(text);
    scheduleRefresh();
}

void InboxView::setStatusFilter(InboxStatusFilter filter)
{
    if (filter == m_statusFilter)
        return;
    m_statusFilter = filter;
    // Uses the enum value as the row, so the filters have to count up from 0 in the order the
    // picker lists them. The signal this sends returns to this method and ends at the comparison
    // above, because m_statusFilter is already set.
    if (m_statusPicker)
        m_statusPicker->setCurrentIndex(int(filter));
    scheduleRefresh();
}

// Brings the page up to date before returning instead of on a later turn of the event loop. A
// refresh already queued is not taken back and still runs.
void InboxView::refreshNow()
{
    refresh();
}

void InboxView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The selection lives in the store and may have changed while the page was hidden. The flag
    // has it checked on the next refresh even when the visible tasks are the same as before.
    m_upkeepPending = true;
    scheduleRefresh();
}

void InboxView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::canvas));
}

// Several calls before the event loop runs again lead to one refresh: a store change, a new search
// text and a style change together rebuild the lists once. The queued call is bound to the page,
// so Qt drops it if the page is destroyed first.
void InboxView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &InboxView::refresh, Qt::QueuedConnection);
}

void InboxView::refresh()
{
    // Cleared at the start, so a change announced during this run, such as the selection set
    // below, can queue another one instead of being swallowed.
    m_refreshPending = false;
    const ResponsiveLayoutMetrics &metrics = m_layout.metrics();
    const QList<DeliveryTask> &tasks = m_store.tasks();
    // InboxTaskRefs holds pointers to tasks, not copies, so the tasks must stay in place until
    // this function ends.
    const InboxTaskRefs scoped = scopedTasks(tasks, m_scope);
    const InboxTaskRefs filtered = filteredTasks(scoped, m_scope, m_statusFilter, m_searchText);
    const QList<QUuid> visible = visibleTaskIDs(filtered);

    std::optional<QUuid> selection = m_store.selectedTaskID();
    // The selection is checked when the visible ids or their order changed, or after the page was
    // shown. Other refreshes, for example one for a new download state, leave it alone. The ids
    // are stored before the selection is set, so the refresh that follows finds them equal and
    // does not start over.
    if (m_upkeepPending || visible != m_visibleTaskIDs) {
        m_upkeepPending = false;
        m_visibleTaskIDs = visible;
        const InboxSelectionUpkeep upkeep = ensureValidSelection(visible, selection);
        if (upkeep.changesSelection) {
            // The local copy is updated along with the store, so the lists and the detail below
            // already use the new selection in this run.
            selection = upkeep.selection;
            // Announces a change; the page answers it on the next turn like any other.
            m_store.setSelectedTaskID(selection);
        }
    }

    // Counts the tasks of the page's scope before search and status filter, so typing in the
    // search field does not change the number in the title.
    m_title->setCount(int(scoped.size()), AppPalette::accent);
    const bool filtering = isFiltering(m_searchText, m_statusFilter);
    // Counted here: the store's derived lists copy every task they hold.
    const qsizetype activeCount = std::count_if(tasks.cbegin(), tasks.cend(), [](const DeliveryTask &task) {
        return task.status != DeliveryTaskStatus::ignored;
    });
    const bool processEnabled =
        inboxProcessButtonEnabled(m_store.isProcessingDeliveries(),
                                  m_store.syncState().kind == DeliverySyncState::Kind::syncing,
                                  m_store.activeDownloadTaskID().has_value(),
                                  m_store.caseDirectoryConnectionState().kind == ServiceConnectionState::Kind::checking
                                      || m_store.isPreparingLocalServices() || m_store.isSwitchingMessagesDatabase());
    const bool twoColumns = inboxListLayout(m_scope, metrics.breakpoint) == InboxListLayout::twoColumns;
    m_pendingColumn->setVisible(twoColumns);
    m_archivedColumn->setVisible(twoColumns);
    m_singleList->setVisible(!twoColumns);
    if (twoColumns) {
        // The split works on the filtered tasks, so search applies to both columns. Both get the
        // same selection, and activeCount covers the whole store rather than one column's share.
        const InboxCompletionSplit split = splitByCompletion(filtered);
        m_pendingColumn->present(rowInputs(split.open, m_store), selection,
                                 inboxEmptyState(InboxCard::pending, m_scope, filtering, activeCount), processEnabled);
        m_archivedColumn->present(rowInputs(split.completed, m_store), selection,
                                  inboxEmptyState(InboxCard::archived, m_scope, filtering, activeCount),
                                  processEnabled);
    } else {
        m_singleList->present(rowInputs(filtered, m_store), selection,
                              inboxEmptyState(InboxCard::single, m_scope, filtering, activeCount), processEnabled);
    }

    const bool pendingArchivePage = m_scope == InboxScope::downloaded;
    // The archive values are read from the store on the downloaded page alone. Elsewhere the
    // conditions stop early and pass 0 and false, which spares building the list of archivable
    // tasks.
    const InboxHeaderControls controls = inboxHeaderControls({
        .scope = m_scope,
        .archivableCount = pendingArchivePage ? m_store.archivableTasks().size() : 0,
        .isRefreshingPendingArchives = m_store.isRefreshingPendingArchives(),
        .canRefreshPendingArchives = pendingArchivePage && m_store.canRefreshPendingArchives(),
    });
    if (m_archiveMatched) {
        m_archiveMatched->setVisible(controls.showsArchiveMatched);
        m_archiveMatched->setEnabled(controls.archiveMatchedEnabled);
    }
    if (m_refreshButton) {
        m_refreshButton->setText(controls.refreshTitle);
        m_refreshButton->setEnabled(controls.refreshEnabled);
    }
    // The message belongs to the downloaded page. Other scopes take an empty optional, which hides
    // the line and clears its text.
    const std::optional<QString> refreshMessage =
        m_scope == InboxScope::downloaded ? m_store.pendingArchiveRefreshMessage() : std::nullopt;
    m_refreshMessage->setVisible(refreshMessage.has_value());
    m_refreshMessage->setText(refreshMessage.value_or(QString()));
    m_batchSummaryLine->setVisible(m_batchSummary.has_value());
    m_batchSummaryLine->setText(m_batchSummary.value_or(QString()));

    // Looks in the filtered tasks, so a selected task that the search leaves out shows the
    // placeholder. A task that is found is handed to the detail on each refresh, which keeps the
    // detail in step with the store.
    if (const DeliveryTask *selected = selectedTask(filtered, selection)) {
        m_detail->showTask(*selected);
        m_detailPart->setCurrentWidget(m_detail);
    } else {
        m_detailPart->setCurrentWidget(m_placeholder);
    }
}

// Writes the store and nothing else. Lists and detail follow through the store's changed signal,
// the same way as for a selection made elsewhere.
void InboxView::chooseTask(const QUuid &taskID)
{
    m_store.setSelectedTaskID(taskID);
}

QCoro::Task<> InboxView::archiveAllArchivable()
{
    // The page can be destroyed while the store is working. QPointer then becomes null, so after
    // the co_await members are reached through self and only once it has been checked.
    const QPointer<InboxView> self(this);
    DeliveryStore *store = &m_store;
    const ArchiveBatchSummary summary = co_await store->archiveAllArchivableTasks();
    if (!self)
        co_return;
    // The text stays on the page until refreshPendingArchives clears it or another run replaces
    // it.
    self->m_batchSummary = archiveBatchSummaryText(summary);
    self->scheduleRefresh();
}

QCoro::Task<> InboxView::refreshPendingArchives()
{
    const QPointer<InboxView> self(this);
    // Drops the result of an earlier batch, and the refresh queued next hides its line while the
    // store is still working. The outcome of this action is not returned here: refresh() reads it
    // from the store as pendingArchiveRefreshMessage.
    m_batchSummary.reset();
    scheduleRefresh();
    DeliveryStore *store = &m_store;
    co_await store->refreshPendingArchives();
    // The same check as in archiveAllArchivable: the page may be gone by the time the store has
    // finished.
    if (self)
        self->scheduleRefresh();
}
