/*
 * Builds the hearing calendar page and redraws it from the delivery store. Store changes come in
 * through scheduleRefresh(), user actions change a little view state, and both end in refresh(),
 * which makes a new listing and hands it to the title, buttons, cards, list and detail. Three
 * coroutines scan archived summonses, open the calendar application or ask for calendar access,
 * and each checks that the view still exists after its await. applyStyle() finds some layouts by
 * their position in the widget tree, so it depends on the order in which the constructor builds
 * them.
 */
#include "HearingCalendarView.h"

#include "ArchivedSummonsScanButtonContent.h"
#include "ArchivedSummonsScanCard.h"
#include "ArchivedSummonsScanCardContent.h"
#include "CalendarConnectionCard.h"
#include "HearingCalendarEmptyPage.h"
#include "HearingDetailPane.h"
#include "HearingScheduleList.h"
#include "HearingSearchEmptyState.h"

#include "platform/calendar/CalendarAccountName.h"
#include "store/DeliveryStore.h"
#include "ui/design/ActivityIndicator.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppPageTitle.h"
#include "ui/design/AppPalette.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SurfaceCard.h"
#include "ui/services/CalendarOpenFailureText.h"
#include "ui/services/SystemSettingsNavigator.h"
#include "ui/settings/PermissionGuidanceSheet.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A symbol name the icon table lacks reserves the symbol's place in the button and draws nothing; the
// spinner is laid over that place while a scan runs.
const QString spinnerPlace = QStringLiteral("progress.spinner");

// The values double as indexes into m_area: pages are inserted at them and refresh() switches by
// them, so a reordering here has to stay in step with the insertions.
enum AreaPage { emptyPage, schedulePage };
// Indexes into m_detailColumn, used the same way.
enum DetailPage { detailPage, searchEmptyPage };

// The card's fill-height content: the card's own trailing stretch yields to the content.
void fillCardHeight(SurfaceCard *card)
{
    // The cast is unchecked: it relies on the card's layout being a box layout with the content at
    // index 0 and the trailing stretch at index 1.
    auto *frame = static_cast<QBoxLayout *>(card->layout());
    frame->setStretch(0, 1);
    frame->setStretch(1, 0);
}

// Used for the title's first text, with "iCloud" as the account, and again by refresh() with the
// name derived from the store's server URL.
QString subtitleFor(const QString &accountName)
{
    return QStringLiteral("只展示已写入或经查重确认存在于 %1的案件").arg(CalendarConnectionCardContent::calendarTitle(accountName));
}

} // namespace

// Members are initialised in the order the class declares them, so m_scanButton has to stay
// declared before m_scanSpinner, which takes it as parent. The other widgets start without a
// parent and get one when they are added to a layout or a stack below.
HearingCalendarView::HearingCalendarView(DeliveryStore &store, const LayoutMetricsSource &metrics,
                                         CalendarApplicationOpener calendarOpener, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_metrics(metrics)
    , m_calendarOpener(std::move(calendarOpener))
    , m_column(new QVBoxLayout(this))
    , m_title(new AppPageTitle(metrics, QStringLiteral("已确认开庭"), QStringLiteral("开庭日历"),
                               subtitleFor(QStringLiteral("iCloud")), 0,
                               AppPalette::positive))
    , m_search(new AppSearchField(metrics, QStringLiteral("搜索案号、法院、地点或传票")))
    , m_scanButton(new AppButton(metrics, AppButton::Style::primary, QStringLiteral("扫描已归档传票"),
                                 QStringLiteral("doc.text.magnifyingglass")))
    , m_scanSpinner(
          new ActivityIndicator({.trackOpacity = 0.25, .lineDivisor = 9, .stepInterval = 75}, 16, m_scanButton))
    , m_openCalendarButton(new AppButton(metrics, AppButton::Style::secondary, QStringLiteral("打开日历应用"),
                                         QStringLiteral("calendar")))
    , m_connectionCard(new CalendarConnectionCard(metrics))
    , m_scanCard(new ArchivedSummonsScanCard(metrics))
    , m_area(new QStackedWidget)
    , m_emptyPage(new HearingCalendarEmptyPage(metrics))
    , m_listCard(new SurfaceCard(metrics, 0, SurfaceCard::Height::fill))
    , m_scheduleList(new HearingScheduleList(metrics))
    , m_detailColumn(new QStackedWidget)
    , m_detailPane(new HearingDetailPane(metrics))
{
    setObjectName(QStringLiteral("hearingCalendarView"));
    m_search->setObjectName(QStringLiteral("hearingSearchField"));
    m_scanButton->setObjectName(QStringLiteral("scanArchivedSummonsButton"));
    m_openCalendarButton->setObjectName(QStringLiteral("openCalendarButton"));
    m_scanSpinner->setAccessibleName(QStringLiteral("正在进行"));
    m_scanSpinner->hide();
    // The spinner is a plain child of the button and not in a layout, so its position has to be
    // recomputed when the button's size or font changes.
    m_scanButton->installEventFilter(this);

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The header has to be the first item of the column, because applyStyle() reaches its row
    // layout through itemAt(0).
    m_column->addWidget(makeHeader());
    // The connection card, and below it the scan card while a scan reports.
    auto *cards = new QWidget;
    m_cards = new QVBoxLayout(cards);
    m_cards->addWidget(m_connectionCard);
    m_cards->addWidget(m_scanCard);
    m_column->addWidget(cards);
    m_column->addWidget(m_area, 1);

    auto *emptyScroll = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyScroll);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addWidget(m_emptyPage);
    m_area->insertWidget(emptyPage, emptyScroll);
    // This also puts m_listCard into the schedule row; applyStyle() later finds that row through
    // the card's parent widget.
    m_area->insertWidget(schedulePage, makeScheduleArea());

    connect(m_search, &AppSearchField::textChanged, this, &HearingCalendarView::setSearchText);
    connect(m_scanButton, &QPushButton::clicked, this, &HearingCalendarView::startArchivedSummonsScan);
    connect(m_openCalendarButton, &QPushButton::clicked, this, &HearingCalendarView::openSystemCalendar);
    connect(m_connectionCard, &CalendarConnectionCard::actionRequested, this, &HearingCalendarView::connectionCardAction);
    connect(m_emptyPage, &HearingCalendarEmptyPage::scanRequested, this, &HearingCalendarView::startArchivedSummonsScan);
    connect(m_emptyPage, &HearingCalendarEmptyPage::connectionActionRequested, this,
            &HearingCalendarView::connectionCardAction);
    connect(m_scheduleList, &HearingScheduleList::itemSelected, this, &HearingCalendarView::selectItem);
    connect(m_scheduleList, &HearingScheduleList::historyToggleRequested, this, &HearingCalendarView::toggleHistory);
    connect(m_detailPane, &HearingDetailPane::openCalendarRequested, this, &HearingCalendarView::openSystemCalendar);
    connect(m_store, &DeliveryStore::changed, this, &HearingCalendarView::scheduleRefresh);

    // Registered last, since applyStyle() uses the column, the cards layout and the schedule row,
    // and all of them must exist by then.
    followStyle(this, metrics, [this] { applyStyle(); });
}

// m_tasks is the last member declared and so the first destroyed, while the other members still
// exist. The child widgets go later, in the base class destructor.
HearingCalendarView::~HearingCalendarView() = default;

QWidget *HearingCalendarView::makeHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("hearingCalendarHeader"));
    auto *row = new QHBoxLayout(header);
    row->addWidget(m_title, 1);
    row->addWidget(m_search);
    row->addWidget(m_scanButton);
    row->addWidget(m_openCalendarButton);
    // With the horizontal policy Ignored the title's own width hint no longer counts, so a long
    // subtitle cannot widen the header; the title takes whatever the search field and the buttons
    // leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return header;
}

// Builds the two columns: the list card, whose width placeColumns() fixes, and a stack that takes
// the remaining width and shows either the detail card or the empty search card.
QWidget *HearingCalendarView::makeScheduleArea()
{
    fillCardHeight(m_listCard);
    m_listCard->setObjectName(QStringLiteral("hearingListCard"));
    m_listCard->contentLayout()->addWidget(m_scheduleList, 1);

    auto *detailCard = new SurfaceCard(m_metrics, 0, SurfaceCard::Height::fill);
    fillCardHeight(detailCard);
    detailCard->contentLayout()->addWidget(m_detailPane, 1);
    auto *searchEmptyCard = new SurfaceCard(m_metrics, 18, SurfaceCard::Height::fill);
    fillCardHeight(searchEmptyCard);
    searchEmptyCard->contentLayout()->addWidget(new HearingSearchEmptyState(m_metrics), 1);
    m_detailColumn->insertWidget(detailPage, detailCard);
    m_detailColumn->insertWidget(searchEmptyPage, searchEmptyCard);

    auto *area = new QWidget;
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_listCard);
    row->addWidget(m_detailColumn, 1);
    return area;
}

void HearingCalendarView::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *headerRow = static_cast<QHBoxLayout *>(m_column->itemAt(0)->widget()->layout());
    headerRow->setContentsMargins(metrics.s(20), metrics.s(18), metrics.s(20), metrics.s(18));
    headerRow->setSpacing(metrics.s(18));
    m_search->setFixedWidth(metrics.breakpoint == Breakpoint::compact ? 220 : metrics.s(300));

    // placeColumns() subtracts these same side margins, the s(12) column gap and the s(390) detail
    // minimum from the page width, so a change to one of them here has to be made there too.
    const int horizontal = metrics.s(20);
    m_cards->setContentsMargins(horizontal, 0, horizontal, metrics.s(12));
    m_cards->setSpacing(metrics.s(8));
    m_area->setContentsMargins(horizontal, 0, horizontal, metrics.s(20));
    static_cast<QHBoxLayout *>(m_listCard->parentWidget()->layout())->setSpacing(metrics.s(12));
    m_detailColumn->setMinimumWidth(metrics.s(390));
    placeColumns();
    // New metrics also change rendered content: the breakpoint feeds the scan button's content,
    // and the spinner's place depends on the scaled gap.
    refresh();
}

void HearingCalendarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumns();
}

void HearingCalendarView::placeColumns()
{
    // The list takes its ideal 390×s while the detail keeps its 390×s; it shrinks to its minimum first.
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const int minimum = metrics.breakpoint == Breakpoint::compact ? 300 : metrics.s(340);
    const int available = width() - 2 * metrics.s(20) - metrics.s(12) - metrics.s(390);
    // If s() returned its argument unchanged, a page 1200 wide would leave 758 and the list would
    // stop at 390; a page 800 wide would leave 358, which is used as it is; a page 700 wide would
    // leave 258, raised to 340, or to 300 when compact.
    m_listCard->setFixedWidth(qBound(minimum, available, qMin(metrics.s(390), metrics.s(470))));
}

void HearingCalendarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::canvas));
}

void HearingCalendarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Which hearings count as upcoming depends on the time read inside refresh(), so showing the
    // page again brings that up to date even if the store has not changed.
    refresh();
}

bool HearingCalendarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scanButton && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        placeScanSpinner();
    // The event is only observed here and passes on to the button, which still does its own resize
    // or font handling.
    return QWidget::eventFilter(watched, event);
}

void HearingCalendarView::placeScanSpinner()
{
    // Where the button draws its symbol: centred with the title, the symbol as tall as the font.
    const int symbolSize = m_scanButton->font().pixelSize();
    const int gap = m_metrics.metrics().s(6);
    const int contentWidth = QFontMetrics(m_scanButton->font()).horizontalAdvance(m_scanButton->text()) + symbolSize + gap;
    m_scanSpinner->setPixelSize(symbolSize);
    // For a button 200 by 36 with a 14 pixel font, a title 112 wide and a gap of 6, the content is
    // 132 wide, so the spinner lands at x 34 and y 11.
    m_scanSpinner->move((m_scanButton->width() - contentWidth) / 2, (m_scanButton->height() - symbolSize) / 2);
}

void HearingCalendarView::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refresh() runs, so a change signalled during the refresh queues
            // another one instead of being dropped.
            m_refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

// Called by refresh() only when the filtered ids differ from the last ones. It gives the listing
// the current fold and selection and stores what it answers, which may be no selection.
void HearingCalendarView::normalizeSelection(const HearingCalendarListing &listing)
{
    expandHistoryIfNoUpcoming(listing);
    m_selectedItemID = listing.normalizedSelection(m_selectedItemID);
}

void HearingCalendarView::expandHistoryIfNoUpcoming(const HearingCalendarListing &listing)
{
    m_isPastScheduleExpanded = listing.historyExpanded(m_isPastScheduleExpanded);
}

// The order matters: fold and selection are settled against the new listing first, because the
// list and the detail pane are filled from them at the end. The time is read once, so the listing
// and the detail agree on what is upcoming.
void HearingCalendarView::refresh(bool searchEdited)
{
    const DeliveryStore &store = *m_store;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const HearingCalendarListing listing = HearingCalendarListing::make(store.tasks(), now, m_searchText);

    const QStringList filteredIDs = listing.filteredItemIDs();
    // An empty optional differs from every list, even an empty one, so the first refresh always
    // normalises. Later, unchanged ids leave the user's own fold and selection alone; otherwise a
    // history just folded could be opened again by the next store change.
    if (m_lastFilteredItemIDs != filteredIDs) {
        m_lastFilteredItemIDs = filteredIDs;
        normalizeSelection(listing);
    }
    // An edited search can match the same ids as before, for example when one more letter is
    // typed. The branch above is then skipped, and only the fold is looked at again.
    if (searchEdited)
        expandHistoryIfNoUpcoming(listing);

    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_title->setCount(int(listing.allItems.size()), AppPalette::positive);

    const ArchivedSummonsScanButtonContent scan = ArchivedSummonsScanButtonContent::make(
        {.authorizationStatus = store.calendarAuthorizationStatus(),
         .blockReason = store.archivedSummonsScanBlockReason(),
         .isScanning = store.isScanningArchivedSummons(),
         .isCheckingCalendarAccess = store.calendarConnectionState().kind == ServiceConnectionState::Kind::checking,
         .isCompact = metrics.breakpoint == Breakpoint::compact});
    m_scanButton->setText(scan.title);
    m_scanButton->setSymbolName(scan.showsSpinner ? spinnerPlace : scan.symbol);
    m_scanButton->setEnabled(scan.isEnabled);
    m_scanButton->setToolTip(scan.help);
    m_scanSpinner->setColor(QColor(255, 255, 255, 200));
    m_scanSpinner->setVisible(scan.showsSpinner);
    // Has to follow setText(), because the position is computed from the width of the new title.
    placeScanSpinner();

    const QString accountName = CalendarAccountName::of(store.calendarAccountServerURL());
    m_title->setSubtitle(subtitleFor(accountName));
    CalendarConnectionCardContent connection = CalendarConnectionCardContent::make(store.calendarConnectionState(), accountName);
    // A failed try to open the calendar application replaces the connection text at every refresh
    // until a later try succeeds.
    if (m_calendarOpen != CalendarApplicationOpener::Outcome::opened)
        connection.detail = calendarOpenFailureText(m_calendarOpen, accountName);
    m_connectionCard->setContent(connection);
    m_emptyPage->setButtons(scan, connection);

    const ArchivedSummonsScanCardContent scanCard = ArchivedSummonsScanCardContent::make(
        {.isScanning = store.isScanningArchivedSummons(),
         .progress = store.archivedSummonsScanProgress(),
         .message = store.archivedSummonsScanMessage(),
         .summary = store.lastArchivedSummonsScanSummary()});
    m_scanCard->setContent(scanCard);
    m_scanCard->setVisible(scanCard.isShown);
    m_area->setCurrentIndex(listing.allItems.isEmpty() ? emptyPage : schedulePage);
    m_scheduleList->setListing(listing, m_selectedItemID, m_isPastScheduleExpanded);
    // An id that the listing cannot resolve, or no id, leads to the empty search card. The detail
    // pane then keeps its old item but is hidden.
    if (const std::optional<HearingCalendarCaseItem> selected = listing.selectedItem(m_selectedItemID)) {
        m_detailPane->setItem(*selected, now);
        m_detailColumn->setCurrentIndex(detailPage);
    } else {
        m_detailColumn->setCurrentIndex(searchEmptyPage);
    }
}

void HearingCalendarView::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    // Stored before the refresh, which reads the member to build the listing.
    m_searchText = text;
    refresh(true);
}

void HearingCalendarView::selectItem(const QString &itemID)
{
    // With nothing selected the optional is unequal to any id, so the first choice always passes.
    if (m_selectedItemID == itemID)
        return;
    m_selectedItemID = itemID;
    refresh();
}

void HearingCalendarView::toggleHistory()
{
    m_isPastScheduleExpanded = !m_isPastScheduleExpanded;
    // Toggling does not alter the filtered ids, so with an unchanged store this refresh keeps the
    // new fold.
    refresh();
}

void HearingCalendarView::startArchivedSummonsScan()
{
    m_tasks.start(scanArchivedSummonsTask());
}

QCoro::Task<> HearingCalendarView::scanArchivedSummonsTask()
{
    const QPointer<HearingCalendarView> self(this);
    // Guards the store separately from the view, since either could be gone when the coroutine
    // resumes. After the await everything goes through these two pointers, not through the members
    // directly.
    const QPointer<DeliveryStore> store(m_store);
    co_await store->scanArchivedSummonses();
    // The page may have been left meanwhile; a refused or stopped scan leaves no summary.
    if (!self || !store || !store->lastArchivedSummonsScanSummary())
        co_return;
    // Built anew from the tasks as they stand after the scan, and with the search text of this
    // moment, which may have been edited while the scan ran.
    const HearingCalendarListing listing =
        HearingCalendarListing::make(store->tasks(), QDateTime::currentDateTimeUtc(), self->m_searchText);
    // Set before the refresh, so that if the filtered ids changed, normalizeSelection() starts
    // from this choice and not from the one held before the scan.
    self->m_selectedItemID = listing.selectionAfterScan(self->m_selectedItemID);
    self->refresh();
}

void HearingCalendarView::openSystemCalendar()
{
    m_tasks.start(openSystemCalendarTask());
}

QCoro::Task<> HearingCalendarView::openSystemCalendarTask()
{
    const QPointer<HearingCalendarView> self(this);
    // An account without a server URL is passed on as an empty QUrl; the calendar application is
    // still asked to open.
    QCoro::Task<CalendarApplicationOpener::Outcome> opening =
        m_calendarOpener.openInBackground(m_store->calendarAccountServerURL().value_or(QUrl()));
    const CalendarApplicationOpener::Outcome outcome = co_await std::move(opening);
    if (!self)
        co_return;
    // Success is stored too, and that is what removes an earlier failure text from the card.
    self->m_calendarOpen = outcome;
    self->refresh();
}

void HearingCalendarView::connectionCardAction()
{
    // The action is worked out again from the store's present state instead of taken from the
    // card, which may lag behind while a refresh is queued.
    const CalendarConnectionCardContent content = CalendarConnectionCardContent::make(
        m_store->calendarConnectionState(), CalendarAccountName::of(m_store->calendarAccountServerURL()));
    switch (content.action) {
    case CalendarConnectionCardContent::Action::none:
        return;
    case CalendarConnectionCardContent::Action::showGuidance:
        showCalendarGuidance();
        return;
    case CalendarConnectionCardContent::Action::requestAccess:
    case CalendarConnectionCardContent::Action::recheckAccount:
        m_tasks.start(requestCalendarAccessTask(content.action));
        return;
    }
}

// The action is taken by value, so the coroutine keeps its own copy after connectionCardAction()
// has returned.
QCoro::Task<> HearingCalendarView::requestCalendarAccessTask(CalendarConnectionCardContent::Action action)
{
    const QPointer<HearingCalendarView> self(this);
    const QPointer<DeliveryStore> store(m_store);
    if (action == CalendarConnectionCardContent::Action::recheckAccount)
        co_await store->recheckCalendarAccount();
    else
        co_await store->requestCalendarAccess();
    if (!self || !store)
        co_return;
    // Checked after the request has ended: the guidance appears only if permission is still what
    // is lacking, not for other connection states.
    if (store->calendarConnectionState().kind == ServiceConnectionState::Kind::permissionRequired)
        self->showCalendarGuidance();
}

void HearingCalendarView::showCalendarGuidance()
{
    // One sheet at a time. The pointer turns null by itself when the sheet is deleted, so a later
    // call can open a new one.
    if (m_guidanceSheet)
        return;
    // Here the guidance's button connects the calendar account again: it clears a remembered refusal
    // and shows the account dialog over this window.
    auto *sheet = new PermissionGuidanceSheet(
        DataConnectionGuidance::calendar,
        SystemSettingsNavigator(SystemSettingsNavigator::defaultOpenURL,
                                SystemSettingsNavigator::storeCounterpart(*m_store, window())),
        m_store, this);
    // Closing deletes the sheet and thereby clears m_guidanceSheet; without this the guard above
    // would block every later call.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_guidanceSheet = sheet;
    sheet->open();
}
