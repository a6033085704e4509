/*
 * Builds the review queue screen and runs its actions against the store. Store changes and user
 * input end in refresh, which recomputes the toolbar, the model and the visible page from the
 * store and a few members: search text, sort order, result message and the busy flags. An action
 * raises its busy flag, refreshes, and starts a coroutine that clears the flag and sets a message
 * when done. Opening the inbox may delete this screen, so coroutines hold guarded pointers and
 * check them after waiting. The texts and decisions come from ReviewQueueRules.
 */
#include "ui/review/ReviewQueueView.h"

#include "model/ReviewTaskActionError.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppLabel.h"
#include "ui/design/AppPageTitle.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedBox.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolIcon.h"
#include "ui/review/ButtonProgress.h"
#include "ui/review/PartyMatchSheet.h"
#include "ui/review/PastedMessageImportView.h"
#include "ui/review/ReviewActionErrorText.h"
#include "ui/review/ReviewQueueHeaderBand.h"
#include "ui/review/ReviewQueueModel.h"
#include "ui/review/ReviewQueueRowDelegate.h"
#include "ui/review/ReviewRowInteraction.h"
#include "ui/design/SymbolTile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace ReviewQueueRules;

namespace {

// The fixed part of the folder request; pickCaseRoot copies it and adds the start folder.
const FolderPanelRequest caseRootPanel {
    .title = QStringLiteral("选择案件根目录"),
    .prompt = QStringLiteral("选择并扫描"),
    .message = QStringLiteral("仅在本机索引已有案件文件夹及其中 PDF 的案号证据，不会上传、新建或移动案件目录。"),
};

// A centred stack of a symbol, a headline and a caption: the table's empty and search-empty states.
QWidget *makeNotice(const LayoutMetricsSource &metrics, const QString &symbol, AppPalette::Token tint, int symbolSize,
                    int spacing, int padding, const QString &headline, const QString &caption, QWidget *parent)
{
    auto *notice = new QWidget(parent);
    auto *column = new QVBoxLayout(notice);
    column->setAlignment(Qt::AlignCenter);
    // 16 is only a starting size; the style callback below sets the scaled one.
    auto *icon = new SymbolIcon(symbol, tint, 16, notice);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new AppLabel(metrics, headline, AppFontStyle::style(AppTextStyle::headline), AppPalette::textPrimary, notice);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *detail = new AppLabel(metrics, caption, AppFontStyle::style(AppTextStyle::caption), AppPalette::textSecondary, notice);
    detail->setAlignment(Qt::AlignCenter);
    column->addWidget(detail, 0, Qt::AlignHCenter);
    // The unscaled sizes are captured by value and scaled afresh on each call, so repeated changes
    // do not add up. `metrics` is captured by reference and must outlive the notice.
    followStyle(notice, metrics, [&metrics, column, icon, symbolSize, spacing, padding] {
        const ResponsiveLayoutMetrics &current = metrics.metrics();
        icon->setPixelSize(current.t(symbolSize));
        column->setSpacing(current.s(spacing));
        const int margin = current.s(padding);
        column->setContentsMargins(margin, margin, margin, margin);
    });
    return notice;
}

} // namespace

ReviewQueueView::ReviewQueueView(DeliveryStore &store, LayoutMetricsSource &metrics, AppSectionNavigator onNavigate,
                                 QWidget *parent, FolderChooser chooseFolder)
    : QWidget(parent)
    , m_store(store)
    , m_metrics(metrics)
    , m_onNavigate(std::move(onNavigate))
    , m_chooseFolder(std::move(chooseFolder))
{
    setObjectName(QStringLiteral("reviewQueueView"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    m_workArea = new QVBoxLayout;
    m_workArea->addWidget(makeToolbarCard());
    m_workArea->addWidget(makeListCard(), 1);
    column->addLayout(m_workArea, 1);

    // applyMetrics reaches into the header, toolbar and list, so it may be hooked up only after
    // all three are built.
    followStyle(this, metrics, [this] { applyMetrics(); });
    // Store changes take the queued route, which merges bursts; the direct call below fills the
    // screen before it is first shown.
    connect(&store, &DeliveryStore::changed, this, &ReviewQueueView::scheduleRefresh);
    refresh();
}

ReviewQueueView::~ReviewQueueView()
{
    // The row interaction filters the list's events: it goes first, so no event of a list being torn down
    // reaches it.
    delete m_rowInteraction;
}

QWidget *ReviewQueueView::makeHeader()
{
    auto *header = new QWidget(this);
    m_headerRow = new QHBoxLayout(header);
    m_title = new AppPageTitle(m_metrics, pageEyebrow(), pageTitle(), pageSubtitle(), 0, AppPalette::negative, header);
    m_title->setObjectName(QStringLiteral("reviewPageTitle"));
    m_headerRow->addWidget(m_title, 1);
    m_search = new AppSearchField(m_metrics, searchPlaceholder(), header);
    m_search->setObjectName(QStringLiteral("reviewSearch"));
    connect(m_search, &AppSearchField::textChanged, this, &ReviewQueueView::setSearchText);
    m_headerRow->addWidget(m_search);
    m_sort = new QComboBox(header);
    m_sort->setObjectName(QStringLiteral("reviewSort"));
    m_sort->setAccessibleName(QStringLiteral("排序"));
    // Items follow the order of allCasesOf, and the handler below turns an index back into an
    // order through the same list. setSortOrder also counts on newest being at index 0.
    for (ReviewSortOrder order : allCasesOf(ReviewSortOrder {}))
        m_sort->addItem(sortOrderLabel(order), rawValue(order));
    // The combo box reports -1 when it has no current item; the bound turns that into 0 and keeps
    // the lookup within the first two entries.
    connect(m_sort, &QComboBox::currentIndexChanged, this,
            [this](int index) { setSortOrder(allCasesOf(ReviewSortOrder {})[std::size_t(qBound(0, index, 1))]); });
    m_headerRow->addWidget(m_sort);
    return header;
}

QWidget *ReviewQueueView::makeToolbarCard()
{
    m_toolbar = new RoundedBox({.fill = AppPalette::surface, .outline = AppPalette::border, .radius = 7}, this);
    m_toolbar->setObjectName(QStringLiteral("reviewToolbar"));
    m_toolbarColumn = new QVBoxLayout(m_toolbar);

    m_introRow = new QHBoxLayout;
    m_toolbarTile = new SymbolTile(QStringLiteral("wrench.and.screwdriver.fill"), AppPalette::brand, {.radius = 5}, m_toolbar);
    m_introRow->addWidget(m_toolbarTile);
    m_introTexts = new QVBoxLayout;
    m_introTexts->addWidget(new AppLabel(m_metrics, toolbarTitle(),
                                         AppFontStyle::style(AppTextStyle::subheadline, AppFontWeight::semibold),
                                         AppPalette::textPrimary, m_toolbar));
    // One label serves two uses: the intro text while there is no result, and the last action's
    // result line otherwise. refresh switches between them.
    m_toolbarMessage = new AppLabel(m_metrics, toolbarIntro(), AppFontStyle::style(AppTextStyle::caption),
                                    AppPalette::textSecondary, m_toolbar);
    m_toolbarMessage->setObjectName(QStringLiteral("reviewActionMessage"));
    m_toolbarMessage->setMaximumLineCount(2);
    m_introTexts->addWidget(m_toolbarMessage);
    m_introRow->addLayout(m_introTexts, 1);
    m_toolbarColumn->addLayout(m_introRow);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    m_rescanButton = new AppButton(m_metrics, AppButton::Style::secondary, QStringLiteral("重新扫描目录"),
                                   QStringLiteral("arrow.clockwise"), m_toolbar);
    m_rescanButton->setObjectName(QStringLiteral("rescanDirectory"));
    m_rescanProgress = new ButtonProgress(m_rescanButton);
    connect(m_rescanButton, &QPushButton::clicked, this, &ReviewQueueView::rescanDirectory);
    m_buttonRow->addWidget(m_rescanButton);
    m_chooseRootButton = new AppButton(m_metrics, AppButton::Style::secondary, QStringLiteral("重选案件目录"),
                                       QStringLiteral("folder.badge.gearshape"), m_toolbar);
    m_chooseRootButton->setObjectName(QStringLiteral("chooseCaseRoot"));
    connect(m_chooseRootButton, &QPushButton::clicked, this, &ReviewQueueView::pickCaseRoot);
    m_buttonRow->addWidget(m_chooseRootButton);
    // Created without a title, because the title carries the number of archivable tasks, which
    // refresh fills in.
    m_archiveAllButton = new AppButton(m_metrics, AppButton::Style::primary, {}, QStringLiteral("archivebox.fill"),
                                       m_toolbar);
    m_archiveAllButton->setObjectName(QStringLiteral("archiveAll"));
    connect(m_archiveAllButton, &QPushButton::clicked, this, &ReviewQueueView::archiveAll);
    m_buttonRow->addWidget(m_archiveAllButton);
    m_toolbarColumn->addLayout(m_buttonRow);
    return m_toolbar;
}

QWidget *ReviewQueueView::makeListCard()
{
    auto *card = new SurfaceCard(m_metrics, 0, SurfaceCard::Height::fill, this);
    card->setObjectName(QStringLiteral("reviewListCard"));
    m_cardPages = new QStackedWidget(card);
    card->contentLayout()->addWidget(m_cardPages, 1);
    // The card's content takes the card's full height rather than leaving it to the trailing stretch.
    if (auto *frame = qobject_cast<QBoxLayout *>(card->layout())) {
        // Layout items that hold a widget or a spacer return null from layout(), so they get
        // stretch 0 and only the content layout gets 1.
        for (int item = 0; item < frame->count(); ++item)
            frame->setStretch(item, frame->itemAt(item)->layout() == card->contentLayout() ? 1 : 0);
    }
    // Page order matters, since refresh selects by number: the empty state is page 0 and the panel
    // with the list is page 1.
    m_cardPages->addWidget(makeEmptyState());

    auto *panel = new QWidget(m_cardPages);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    m_headerBand = new ReviewQueueHeaderBand(m_metrics, panel);
    panelColumn->addWidget(m_headerBand);
    panelColumn->addWidget(new Divider(Qt::Horizontal, 1.0, panel));
    m_listPages = new QStackedWidget(panel);

    // Created before the delegate and the row interaction, which both take a reference to it.
    m_model = new ReviewQueueModel(this);
    m_list = new QListView(m_listPages);
    m_list->setObjectName(QStringLiteral("reviewTaskList"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows are laid out in batches with event handling in between, so a long queue does not block
    // the window.
    m_list->setLayoutMode(QListView::Batched);
    // Without tracking, move events arrive only while a button is held, and rows could not show a
    // hover state.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_delegate = new ReviewQueueRowDelegate(m_metrics, *m_model, m_list);
    m_list->setItemDelegate(m_delegate);
    // Installed only once the band, the list and its page stack exist, because eventFilter reads
    // all three.
    m_list->viewport()->installEventFilter(this);
    m_rowInteraction = new ReviewRowInteraction(*m_list, *m_delegate, *m_model, this);
    // Queued: an action may switch the window's section, which must not happen inside the list's own
    // mouse handling.
    connect(m_delegate, &ReviewQueueRowDelegate::primaryClicked, this, &ReviewQueueView::performPrimaryAction,
            Qt::QueuedConnection);
    connect(m_delegate, &ReviewQueueRowDelegate::ignoreClicked, this, &ReviewQueueView::finallyIgnore,
            Qt::QueuedConnection);
    connect(m_delegate, &ReviewQueueRowDelegate::showFullMessageClicked, this, &ReviewQueueView::showFullMessage,
            Qt::QueuedConnection);
    // Again selected by number in refresh: the list is page 0 and the notice for a search without
    // matches is page 1.
    m_listPages->addWidget(m_list);
    m_listPages->addWidget(makeSearchEmptyState());
    panelColumn->addWidget(m_listPages, 1);
    m_cardPages->addWidget(panel);
    return card;
}

QWidget *ReviewQueueView::makeEmptyState()
{
    // 30, 12 and 34 are symbol size, spacing and padding before scaling.
    QWidget *state = makeNotice(m_metrics, QStringLiteral("checkmark.circle"), AppPalette::positive, 30, 12, 34,
                                QStringLiteral("没有异常事项"), QStringLiteral("所有送达事项均已形成明确处理结论。"),
                                m_cardPages);
    state->setObjectName(QStringLiteral("reviewEmptyState"));
    return state;
}

QWidget *ReviewQueueView::makeSearchEmptyState()
{
    QWidget *state = makeNotice(m_metrics, QStringLiteral("magnifyingglass"), AppPalette::informational, 24, 10, 30,
                                QStringLiteral("没有符合搜索条件的异常事项"), QStringLiteral("清除搜索词后可查看全部异常。"),
                                m_listPages);
    state->setObjectName(QStringLiteral("reviewSearchEmptyState"));
    return state;
}

bool ReviewQueueView::eventFilter(QObject *watched, QEvent *event)
{
    // The header band's columns follow the width the rows are laid out in, while there are rows.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize && m_listPages->currentWidget() == m_list)
        m_headerBand->setRowWidth(m_list->viewport()->width());
    // The resize is only observed here; the viewport still gets it unless the base class filters
    // it.
    return QWidget::eventFilter(watched, event);
}

void ReviewQueueView::applyMetrics()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppPalette::color(AppPalette::canvas));
    setPalette(palette);

    m_headerRow->setSpacing(metrics.s(18));
    m_headerRow->setContentsMargins(metrics.s(20), metrics.s(18), metrics.s(20), metrics.s(18));
    // The widest breakpoint uses a fixed 360 pixels; the others scale 270 with the metrics.
    m_search->setFixedWidth(metrics.breakpoint == Breakpoint::expansive ? 360 : metrics.s(270));
    m_sort->setFixedWidth(metrics.s(104));
    m_sort->setFont(AppFonts::font(metrics.t(13), AppFontWeight::regular));

    m_workArea->setSpacing(metrics.s(12));
    m_workArea->setContentsMargins(metrics.s(20), 0, metrics.s(20), metrics.s(20));
    m_toolbarColumn->setSpacing(metrics.s(10));
    m_toolbarColumn->setContentsMargins(metrics.s(14), metrics.s(12), metrics.s(14), metrics.s(12));
    m_introRow->setSpacing(metrics.s(11));
    m_introTexts->setSpacing(metrics.s(2));
    m_toolbarTile->setSizes(metrics.s(28), metrics.t(14));
    m_buttonRow->setSpacing(metrics.s(9));
    m_rescanButton->setMinimumWidth(metrics.s(112));
    // The list keeps the row geometry it has computed, so a change of metrics needs a new layout
    // for the rows to be measured again.
    m_list->doItemsLayout();
}

void ReviewQueueView::setSearchText(const QString &text)
{
    // Also ends the round trip with the search field: setText below can emit textChanged, which
    // comes back here with the text already stored and stops.
    if (m_searchText == text)
        return;
    m_searchText = text;
    if (m_search->text() != text)
        m_search->setText(text);
    refresh();
}

void ReviewQueueView::setSortOrder(ReviewSortOrder order)
{
    // The same stop as in setSearchText: moving the combo box calls this again, with m_sortOrder
    // already set.
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    // Keeps the combo box in step when the order is set from code rather than by the user.
    m_sort->setCurrentIndex(order == ReviewSortOrder::newest ? 0 : 1);
    refresh();
}

void ReviewQueueView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    // Until refresh clears the flag, further changes add nothing: three store signals in a row
    // lead to one queued refresh. The queued call also lets the store finish its current work
    // before the screen reads it.
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, &ReviewQueueView::refresh, Qt::QueuedConnection);
}

void ReviewQueueView::refresh()
{
    // Cleared before the work, so a store change signalled during this pass queues another one
    // instead of being lost.
    m_refreshScheduled = false;
    // Counted in place: a copy of every waiting task would cost more than the rest of the refresh.
    const qsizetype waiting =
        std::count_if(m_store.tasks().cbegin(), m_store.tasks().cend(), DeliveryStore::isPendingReviewTask);
    m_title->setCount(int(waiting), AppPalette::negative);

    // The message stays through later refreshes until an action resets or replaces it.
    m_toolbarMessage->setText(m_actionMessage.value_or(toolbarIntro()));
    m_toolbarMessage->setColorToken(m_actionMessage ? AppPalette::textPrimary : AppPalette::textSecondary);
    const ToolbarState toolbar = toolbarState({
        .isReindexing = m_isReindexing,
        .isRowWorking = m_workingTaskID.has_value(),
        .isArchivingAll = m_isArchivingAll,
        .caseDirectoryAccessEnabled = m_store.settings().caseDirectoryAccessEnabled,
        .archivableCount = m_store.archivableTasks().size(),
    });
    m_rescanButton->setEnabled(toolbar.rescanEnabled);
    m_rescanProgress->show(toolbar.rescanShowsProgress, QStringLiteral("重新扫描目录"), QStringLiteral("arrow.clockwise"));
    m_chooseRootButton->setEnabled(toolbar.chooseRootEnabled);
    m_archiveAllButton->setEnabled(toolbar.archiveAllEnabled);
    m_archiveAllButton->setText(toolbar.archiveAllTitle);

    // The model gets the search, the order and the busy state together, so its rows and their
    // buttons reflect one moment.
    m_model->refresh(m_store, {.searchText = m_searchText,
                               .sortOrder = m_sortOrder,
                               .workingTaskID = m_workingTaskID,
                               .isReindexing = m_isReindexing});
    // Must follow the model's refresh, since it reacts to the new rows.
    m_rowInteraction->rowsChanged();
    // Two different counts decide the pages. `waiting` ignores the search, so 4 waiting tasks with
    // no match show the panel with the search notice, while 0 waiting shows the empty state
    // whatever the search says.
    m_cardPages->setCurrentIndex(waiting == 0 ? 0 : 1);
    m_listPages->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
    // Without rows the band spans the whole card; the hidden list's width is stale.
    if (m_model->rowCount() == 0)
        m_headerBand->setRowWidth(0);
    else
        m_headerBand->setRowWidth(m_list->viewport()->width());
}

void ReviewQueueView::setActionMessage(std::optional<QString> message)
{
    // An empty message brings the intro text back; the refresh makes either visible at once, along
    // with any flags the caller has just changed.
    m_actionMessage = std::move(message);
    refresh();
}

std::optional<DeliveryTask> ReviewQueueView::shownTask(const QUuid &taskID) const
{
    // Looks in the model and not in the store, so a task that has left the queue or is hidden by
    // the search gives nothing and its late click is dropped.
    if (const std::optional<int> index = m_model->indexOf(taskID))
        return m_model->task(*index);
    return std::nullopt;
}

// Toolbar.

void ReviewQueueView::rescanDirectory()
{
    if (m_isReindexing || m_workingTaskID)
        return;
    m_actionMessage.reset();
    m_isReindexing = true;
    refresh();
    // The count is taken before the rescan starts, as the base for the number of resolved tasks in
    // the result message.
    m_tasks.start(runRescan(m_store.pendingReviewTasks().size()));
}

QCoro::Task<> ReviewQueueView::runRescan(qsizetype countBefore)
{
    // Set up before the first wait. Afterwards the screen may be gone, so the code goes through
    // `self` and the local store pointer and not through members of `this`.
    const QPointer<ReviewQueueView> self(this);
    DeliveryStore *store = &m_store;
    co_await store->rematchWithCurrentIndex();
    if (!self)
        co_return;
    // Lowered before the message is set, because setActionMessage refreshes and the buttons come
    // back in that same pass.
    self->m_isReindexing = false;
    self->setActionMessage(
        rescanMessage(store->caseDirectoryConnectionState(), countBefore, store->pendingReviewTasks().size()));
}

void ReviewQueueView::pickCaseRoot()
{
    if (m_isReindexing || m_workingTaskID)
        return;
    const QPointer<ReviewQueueView> self(this);
    FolderPanelRequest request = caseRootPanel;
    // Opens the panel at the current case root; without one the start folder is an empty string.
    request.startFolder = m_store.caseRootURL().value_or(QString());
    m_chooseFolder(this, request, [self](std::optional<QString> folder) {
        // The answer may come after the screen has gone, with no folder chosen, or after a rescan
        // has begun meanwhile, so the check made before the panel opened is not enough.
        if (!self || !folder || self->m_isReindexing)
            return;
        self->m_actionMessage.reset();
        self->m_isReindexing = true;
        self->refresh();
        self->m_tasks.start(self->runChooseRoot(*folder));
    });
}

// Takes the folder by value: the coroutine keeps its own copy across the wait, when the chooser's
// argument no longer exists.
QCoro::Task<> ReviewQueueView::runChooseRoot(QString folder)
{
    const QPointer<ReviewQueueView> self(this);
    DeliveryStore *store = &m_store;
    co_await store->chooseCaseRoot(folder, true);
    if (!self)
        co_return;
    self->m_isReindexing = false;
    self->setActionMessage(chooseRootMessage(store->caseDirectoryConnectionState()));
}

void ReviewQueueView::archiveAll()
{
    // The batch raises its own flag: a second press while it runs starts nothing.
    if (m_isArchivingAll)
        return;
    // Raised before the refresh so that the archive button goes off at once; the rescan and folder
    // buttons do not depend on this flag.
    m_isArchivingAll = true;
    refresh();
    m_tasks.start(runArchiveAll());
}

QCoro::Task<> ReviewQueueView::runArchiveAll()
{
    const QPointer<ReviewQueueView> self(this);
    DeliveryStore *store = &m_store;
    const ArchiveBatchSummary summary = co_await store->archiveAllArchivableTasks();
    if (!self)
        co_return;
    self->m_isArchivingAll = false;
    self->setActionMessage(archiveAllMessage(summary));
}

// Rows.

void ReviewQueueView::performPrimaryAction(const QUuid &taskID)
{
    const std::optional<DeliveryTask> task = shownTask(taskID);
    // The click arrives queued, so the task and the busy state are checked afresh. One row action
    // at a time is the rule, and a rescan or an active download blocks it too.
    if (!task || m_workingTaskID || m_isReindexing || m_store.activeDownloadTaskID())
        return;
    m_actionMessage.reset();
    switch (nextStep(task->manualReviewLocked, task->hasDocumentSource(), m_store.canDownload(*task))) {
    // No busy flag here: the sheet takes over, and the refresh only removes the previous result
    // line.
    case NextStep::openSupplementSheet:
        refresh();
        presentSupplementSheet(taskID);
        return;
    case NextStep::download:
        setActionMessage(downloadStartMessage(task->hasMessageDocumentTitle()));
        openInbox(taskID);
        startDownload(taskID);
        return;
    case NextStep::rematch:
        // Marks the row as busy before the refresh, so its buttons are off before the coroutine
        // starts. advanceReviewTask has to clear the mark.
        m_workingTaskID = taskID;
        refresh();
        m_tasks.start(advanceReviewTask(*task));
        return;
    }
}

// Resumes a locked task, decides the next step again, and if that is a rematch leads on to the
// inbox or the party sheet. Each return taken while screen and store both exist first clears
// m_workingTaskID; a new path must do the same, or the row actions stay blocked. The task is
// passed by value, so a refresh of the model during a wait cannot change it.
QCoro::Task<> ReviewQueueView::advanceReviewTask(DeliveryTask task)
{
    const QPointer<ReviewQueueView> self(this);
    const QPointer<DeliveryStore> store(&m_store);
    const QUuid taskID = task.id;
    // Carries the error text out of the catch blocks, so that cleanup happens in one place after
    // the guards are checked.
    std::optional<QString> failure;
    if (task.manualReviewLocked) {
        try {
            QCoro::Task<DeliveryTask> resuming = store->resumeFromManualReview(taskID);
            // Replaces the local copy, so the decisions below rest on the task as it is after
            // resuming.
            task = co_await std::move(resuming);
        } catch (const ReviewTaskActionError &error) {
            failure = reviewActionErrorText(error, ReviewAction::resume);
        } catch (const ServiceError &error) {
            failure = error.message();
        }
        if (!self || !store)
            co_return;
        // The task can also have left the store without an error. `failure` is then empty and the
        // toolbar returns to its intro text.
        if (failure || !store->task(taskID)) {
            self->m_workingTaskID.reset();
            self->setActionMessage(failure);
            co_return;
        }
    }

    // The lock is passed as false because it was either absent or has just been lifted. A resumed
    // task without a document source therefore reaches the supplement sheet, which nextStep
    // withholds while the lock is on.
    switch (nextStep(false, task.hasDocumentSource(), store->canDownload(task))) {
    case NextStep::openSupplementSheet:
        self->m_workingTaskID.reset();
        self->refresh();
        self->presentSupplementSheet(taskID);
        co_return;
    case NextStep::download: {
        self->setActionMessage(downloadStartMessage(task.hasMessageDocumentTitle()));
        // May delete the screen, so everything after it uses only the coroutine's own locals. The
        // message is set before for the same reason.
        self->openInbox(taskID);
        QCoro::Task<> downloading = store->download(taskID);
        co_await std::move(downloading);
        // The row stays marked as busy for the whole download; if the screen has gone, there is no
        // mark left to clear.
        if (self) {
            self->m_workingTaskID.reset();
            self->refresh();
        }
        co_return;
    }
    case NextStep::rematch:
        break;
    }

    std::optional<DeliveryTask> rematched;
    try {
        QCoro::Task<DeliveryTask> rematching = store->rematchReviewTask(taskID);
        rematched = co_await std::move(rematching);
    } catch (const ReviewTaskActionError &error) {
        failure = reviewActionErrorText(error, ReviewAction::rematch);
    } catch (const ServiceError &error) {
        failure = error.message();
    }
    if (!self || !store)
        co_return;
    // Empty only when one of the catch blocks ran, so `failure` holds the text to show.
    if (!rematched) {
        self->m_workingTaskID.reset();
        self->setActionMessage(failure);
        co_return;
    }
    // The rematch worked but did not settle the case, so the user is asked in the party sheet
    // instead of being shown an error.
    if (rematched->status != DeliveryTaskStatus::readyToDownload) {
        self->m_workingTaskID.reset();
        self->refresh();
        self->presentPartyMatchSheet(taskID);
        co_return;
    }
    self->setActionMessage(readyAfterRematchMessage());
    const bool downloads = store->canDownload(*rematched);
    self->openInbox(taskID);
    // The inbox opens either way; a ready task that the store would not download now is only
    // selected there.
    if (downloads) {
        QCoro::Task<> downloading = store->download(taskID);
        co_await std::move(downloading);
    }
    if (self) {
        self->m_workingTaskID.reset();
        self->refresh();
    }
}

void ReviewQueueView::finallyIgnore(const QUuid &taskID)
{
    // Guards like those of the primary action, for the same queued clicks; the task itself is not
    // needed, only that it is still shown.
    if (!shownTask(taskID) || m_workingTaskID || m_isReindexing || m_store.activeDownloadTaskID())
        return;
    m_actionMessage.reset();
    m_workingTaskID = taskID;
    refresh();
    m_tasks.start(runFinalIgnore(taskID));
}

QCoro::Task<> ReviewQueueView::runFinalIgnore(QUuid taskID)
{
    const QPointer<ReviewQueueView> self(this);
    DeliveryStore *store = &m_store;
    // Starts as the success text and is overwritten by a caught error, so success and failure
    // share the cleanup below.
    QString message = finalIgnoreSuccessMessage();
    try {
        QCoro::Task<DeliveryTask> ignoring = store->finalIgnore(taskID);
        co_await std::move(ignoring);
    } catch (const ReviewTaskActionError &error) {
        message = reviewActionErrorText(error, ReviewAction::finalIgnore);
    } catch (const ServiceError &error) {
        message = error.message();
    }
    if (!self)
        co_return;
    self->m_workingTaskID.reset();
    self->setActionMessage(message);
}

void ReviewQueueView::showFullMessage(const QUuid &taskID)
{
    // The inbox shows the message, so this only selects the task and switches. It needs no busy
    // check, as the link stays on while other actions run.
    openInbox(taskID);
}

void ReviewQueueView::openInbox(const QUuid &taskID)
{
    // Selected before the switch, because no member may be used once the navigator has run.
    m_store.setSelectedTaskID(taskID);
    // The switch may delete this screen: call a copy and touch nothing afterwards.
    const AppSectionNavigator navigate = m_onNavigate;
    if (navigate)
        navigate(AppSection::inbox);
}

void ReviewQueueView::startDownload(const QUuid &taskID)
{
    m_store.own(m_store.download(taskID));
}

// Sheets.

void ReviewQueueView::presentSupplementSheet(const QUuid &taskID)
{
    // One sheet at a time: a request made while another sheet is up is dropped, not queued.
    if (m_sheet)
        return;
    // The sheet's callback holds a guarded pointer, so a result that comes after the screen has
    // gone is ignored.
    const QPointer<ReviewQueueView> self(this);
    auto *sheet = new PastedMessageImportView(m_store, taskID, [self](const PastedMessageImportResult &result) {
        if (self)
            self->handleSupplementImported(result);
    }, this);
    m_sheet = sheet;
    sheet->open();
}

void ReviewQueueView::presentPartyMatchSheet(const QUuid &taskID)
{
    if (m_sheet)
        return;
    const QPointer<ReviewQueueView> self(this);
    auto *sheet = new PartyMatchSheet(m_store, taskID, [self](const DeliveryTask &task) {
        if (self)
            self->handlePartyMatchResolved(task);
    }, this);
    m_sheet = sheet;
    sheet->open();
}

void ReviewQueueView::handleSupplementImported(const PastedMessageImportResult &result)
{
    // Read again from the store by ID, since the import may have changed or removed the task.
    // canDownload is asked only when it is still there, and a missing task gets its own message in
    // the routing.
    const std::optional<DeliveryTask> task = m_store.task(result.taskID);
    routeSheetResult(result.taskID, supplementResultRouting(task, task && m_store.canDownload(*task)));
}

void ReviewQueueView::handlePartyMatchResolved(const DeliveryTask &task)
{
    // The sheet hands over the resolved task itself, so there is no lookup and no missing case
    // here.
    routeSheetResult(task.id, partyMatchResultRouting(task, m_store.canDownload(task)));
}

void ReviewQueueView::routeSheetResult(const QUuid &taskID, const SheetResultRouting &routing)
{
    setActionMessage(routing.message);
    // Without the inbox the user stays on the queue and reads the reason in the toolbar.
    if (!routing.opensInbox)
        return;
    // Taken before openInbox, because m_store belongs to a screen that the switch may delete.
    DeliveryStore *store = &m_store;
    openInbox(taskID);
    // Handed to the store and not to m_tasks, so the download is not tied to this screen.
    if (routing.startsDownload)
        store->own(store->download(taskID));
}
