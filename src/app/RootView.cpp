/*
 * Lays out a window's sidebar beside the current section's screen and keeps the two in step.
 * Clicks and screen navigation both end in select(), which moves the sidebar's selection, replaces
 * the screen and announces the change. Store changes take another path: they are gathered into one
 * queued refresh that recounts the badges. The sidebar and the screens refer to m_metrics, so its
 * lifetime governs the order of construction and destruction.
 */
#include "app/RootView.h"

#include "app/Sidebar.h"
#include "app/SidebarBadge.h"
#include "store/DeliveryStore.h"
#include "ui/calendar/HearingCalendarView.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"
#include "ui/inbox/InboxView.h"
#include "ui/review/ReviewQueueView.h"
#include "ui/settings/SettingsView.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

// m_metrics is declared ahead of m_sidebar and so is initialised first, which the sidebar needs
// because it takes a reference to it. The store and the updater are held by reference and must
// outlive the view.
RootView::RootView(DeliveryStore &store, SoftwareUpdateController &softwareUpdater,
                   LocalServicesPreparation preparation, int openingWidth, QWidget *parent)
    : QWidget(parent), m_store(store), m_softwareUpdater(softwareUpdater), m_preparation(preparation),
      m_metrics(ResponsiveLayoutMetrics::forWidth(openingWidth)), m_sidebar(new Sidebar(m_metrics)),
      m_detail(new QWidget)
{
    setObjectName(QStringLiteral("rootView"));
    setMinimumSize(1080, 720);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    // The divider: painted by this view in the one-pixel gap.
    row->addSpacing(1);
    row->addWidget(m_detail, 1);
    m_detail->setObjectName(QStringLiteral("detailArea"));
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);

    connect(m_sidebar, &Sidebar::sectionClicked, this, &RootView::select);
    connect(&m_store, &DeliveryStore::changed, this, &RootView::scheduleRefresh);
    // The canvas and the divider are painted by this view with palette colours, so a change of
    // appearance needs a repaint here.
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
    // The first screen is built without select(), so no selectionChanged is emitted for it. The
    // sidebar needs no call either: its own initial selection is the dashboard too.
    m_screen = makeScreen(m_selection);
    detailLayout->addWidget(m_screen);
    refresh();
}

// Left to QWidget's destructor, the children would be deleted after this class's members are gone.
// Deleting m_detail also takes an old screen still waiting for deleteLater, since removing it from
// the layout left its parent unchanged.
RootView::~RootView()
{
    // The sidebar and the screens hold the metrics, a member: they go before it does.
    delete m_detail;
    delete m_sidebar;
}

// Selecting the section already on show does nothing, so its screen keeps its state. A sidebar
// click changes no selection by itself; the sidebar is updated here, which also covers calls that
// did not start there.
void RootView::select(AppSection section)
{
    if (section == m_selection && m_screen)
        return;
    m_selection = section;
    m_sidebar->setSelection(section);
    // The old screen may be the caller; it goes once the event loop is back.
    if (m_screen) {
        // Hidden at once because the old screen stays a child of the detail area until it is
        // deleted, and would otherwise remain visible beside the new one.
        m_screen->hide();
        m_detail->layout()->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screen = makeScreen(section);
    m_detail->layout()->addWidget(m_screen);
    // Emitted last, so a slot that reads selection() or screen() gets the new section and its new
    // screen.
    Q_EMIT selectionChanged(section);
}

// The returned function holds a QPointer and does not keep the view alive. A switch still queued
// when the view is destroyed is dropped with it.
AppSectionNavigator RootView::navigator()
{
    return [self = QPointer<RootView>(this)](AppSection section) {
        QMetaObject::invokeMethod(
            self,
            [self, section] {
                if (self)
                    self->select(section);
            },
            Qt::QueuedConnection);
    };
}

// Five sections share InboxView and differ by the scope passed in. The caller must put the
// returned widget into the layout, which gives it a parent. A new section needs its own case,
// since execution must not reach the end of the switch.
QWidget *RootView::makeScreen(AppSection section)
{
    switch (section) {
    case AppSection::dashboard:
        return new DashboardView(m_store, m_metrics, navigator());
    case AppSection::inbox:
        return new InboxView(m_store, m_metrics, InboxScope::all);
    case AppSection::review:
        return new ReviewQueueView(m_store, m_metrics, navigator());
    case AppSection::downloaded:
        return new InboxView(m_store, m_metrics, InboxScope::downloaded);
    case AppSection::archived:
        return new InboxView(m_store, m_metrics, InboxScope::archived);
    case AppSection::ignored:
        return new InboxView(m_store, m_metrics, InboxScope::initiallyIgnored);
    case AppSection::finallyIgnored:
        return new InboxView(m_store, m_metrics, InboxScope::finallyIgnored);
    case AppSection::calendar:
        return new HearingCalendarView(m_store, m_metrics);
    case AppSection::settings:
        return new SettingsView(m_store, m_softwareUpdater, m_metrics);
    }
    Q_UNREACHABLE();
}

std::optional<int> RootView::badgeCount(AppSection section) const
{
    return sidebarBadgeCount(section, SidebarCounts::from(m_store));
}

// Merges bursts: if the store signals ten changes before the event loop runs, the first queues a
// refresh and the other nine return here.
void RootView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, &RootView::refresh, Qt::QueuedConnection);
}

void RootView::refresh()
{
    // Cleared before the counting, so a change signalled from here on queues another refresh. The
    // counts are read once and reused for all the badges, which keeps them consistent with each
    // other.
    m_refreshScheduled = false;
    const SidebarCounts counts = SidebarCounts::from(m_store);
    for (const AppSection section : allAppSections())
        m_sidebar->setBadgeCount(section, sidebarBadgeCount(section, counts));
}

void RootView::resizeEvent(QResizeEvent *event)
{
    m_metrics.setWindowWidth(event->size().width());
    QWidget::resizeEvent(event);
}

// A window can be shown again after being hidden; m_didStart limits the preparation to this view's
// first show.
void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_didStart)
        return;
    m_didStart = true;
    if (m_preparation == LocalServicesPreparation::automatic)
        prepareLocalServices();
}

void RootView::prepareLocalServices()
{
    // The store prepares once per launch; a later window's call returns at once.
    QCoro::connect(m_store.prepareLocalServicesIfNeeded(), this, [] {});
}

void RootView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::canvas));
    // QRect::right() is the last column inside the rectangle: a sidebar 240 wide at x 0 gives 239,
    // so the divider falls on 240, the one-pixel gap left by the layout.
    const int dividerX = m_sidebar->geometry().right() + 1;
    painter.fillRect(QRect(dividerX, 0, 1, height()), AppPalette::color(AppPalette::border, 0.74));
}
