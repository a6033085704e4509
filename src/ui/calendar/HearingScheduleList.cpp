/*
 * Shows hearings in two list views, upcoming above and past below, each fed by its own
 * HearingScheduleModel, and folds the past ones open and closed. Data enters through setListing,
 * which fills both models, chooses what is visible and starts the fold when the requested state
 * differs from m_shownExpanded. Clicks only go out as signals; selection and fold change when
 * setListing is called with new values. The fold moves the maximum height of m_historyRows, while
 * the list inside keeps the fixed height set by updateHistoryHeight.
 */
#include "HearingScheduleList.h"

#include "HearingCalendarRow.h"
#include "HearingHistoryBlock.h"
#include "HearingHistoryToggle.h"
#include "HearingScheduleModel.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"

#include <QHBoxLayout>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int historyAnimationMilliseconds = 160;

// The list's placeholder while the search matches nothing.
QWidget *noMatchNote(const LayoutMetricsSource &metrics)
{
    auto *note = new QWidget;
    note->setObjectName(QStringLiteral("hearingListNoMatch"));
    auto *symbol = new SymbolIcon(QStringLiteral("magnifyingglass"), AppPalette::informational);
    auto *title = new AppLabel(metrics, QStringLiteral("没有匹配记录"), AppFontStyle::scaled(14, AppFontWeight::semibold));
    auto *column = new QVBoxLayout(note);
    column->addStretch(1);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The column and the symbol live inside note; metrics is captured by reference and has to
    // outlive it.
    followStyle(note, metrics, [&metrics, column, symbol] {
        const ResponsiveLayoutMetrics &current = metrics.metrics();
        const int margin = current.s(24);
        column->setContentsMargins(margin, margin, margin, margin);
        column->setSpacing(current.s(9));
        symbol->setPixelSize(current.t(23));
    });
    return note;
}

} // namespace

// makeListView runs inside the initialiser list and reads m_rowDelegate, so the models and the
// delegate must stay declared before the views in the class: members are initialised in
// declaration order.
HearingScheduleList::HearingScheduleList(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_upcomingModel(new HearingScheduleModel(false, this))
    , m_historyModel(new HearingScheduleModel(true, this))
    , m_rowDelegate(new HearingCalendarRow(metrics, this))
    , m_count(new AppLabel(metrics, {}, AppFontStyle::scaled(10, AppFontWeight::semibold), AppPalette::textSecondary))
    , m_body(new QStackedWidget)
    , m_upcomingView(makeListView(m_upcomingModel))
    , m_upcomingSpacer(new QWidget)
    , m_historyBlock(new HearingHistoryBlock)
    , m_historyRows(new QWidget)
    , m_historyView(makeListView(m_historyModel))
    , m_toggle(new HearingHistoryToggle(metrics))
    , m_historyAnimation(new QVariantAnimation(this))
{
    // Only the upcoming model gets a header row; the history is introduced by its toggle instead.
    m_upcomingModel->setHeaderTitle(QStringLiteral("即将开庭"));
    m_upcomingView->setObjectName(QStringLiteral("upcomingHearingList"));
    m_historyView->setObjectName(QStringLiteral("historyHearingList"));
    m_count->setObjectName(QStringLiteral("hearingListCount"));

    auto *headingTexts = new QVBoxLayout;
    headingTexts->setContentsMargins(0, 0, 0, 0);
    headingTexts->addWidget(new AppLabel(metrics, QStringLiteral("已写入案件"), AppFontStyle::scaled(14, AppFontWeight::semibold)));
    headingTexts->addWidget(new AppLabel(metrics, QStringLiteral("即将开庭优先；历史日程收起在列表底部"),
                                         AppFontStyle::scaled(10), AppPalette::textSecondary));
    auto *heading = new QWidget;
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->addLayout(headingTexts);
    headingRow->addStretch(1);
    headingRow->addWidget(m_count);

    auto *historyRowsLayout = new QVBoxLayout(m_historyRows);
    historyRowsLayout->setContentsMargins(0, 0, 0, 0);
    historyRowsLayout->setSpacing(0);
    // This divider sits inside the folding part, so it disappears together with the rows.
    historyRowsLayout->addWidget(new Divider);
    historyRowsLayout->addWidget(m_historyView);

    auto *historyLayout = new QVBoxLayout(m_historyBlock);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(0);
    // The rows stand above the toggle, so while the upcoming view takes the spare height, opening
    // the history pushes upwards and the toggle stays at the bottom.
    historyLayout->addWidget(m_historyRows);
    historyLayout->addWidget(new Divider);
    historyLayout->addWidget(m_toggle);

    auto *sections = new QWidget;
    auto *sectionsLayout = new QVBoxLayout(sections);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->setSpacing(0);
    // Without upcoming hearings the history moves up under the heading and the space stays below it.
    sectionsLayout->addWidget(m_upcomingView, 1);
    sectionsLayout->addWidget(m_historyBlock);
    // Stands in for the upcoming view with the same stretch; setListing shows one of the two and
    // hides the other.
    sectionsLayout->addWidget(m_upcomingSpacer, 1);

    // The order of the pages matters: setListing selects index 0 for the note and index 1 for the
    // lists.
    m_body->addWidget(noMatchNote(metrics));
    m_body->addWidget(sections);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading);
    column->addWidget(new Divider);
    column->addWidget(m_body, 1);

    connect(m_toggle, &QAbstractButton::clicked, this, &HearingScheduleList::historyToggleRequested);
    m_historyAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_historyAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_historyRows->setMaximumHeight(value.toInt());
    });
    // Hides the rows once a closing run has ended. The check is needed because finished also
    // follows an opening run.
    connect(m_historyAnimation, &QVariantAnimation::finished, this, [this] {
        if (m_shownExpanded == false)
            m_historyRows->hide();
    });
    followStyle(this, metrics, [this, heading, headingRow, headingTexts] {
        const ResponsiveLayoutMetrics &current = m_metrics.metrics();
        headingRow->setContentsMargins(current.s(14), 0, current.s(14), 0);
        headingTexts->setSpacing(current.s(2));
        heading->setFixedHeight(current.s(56));
        applyStyle();
    });
}

// Creates a view on the given model with the shared row delegate. The caller places it in a
// layout, which gives it a parent.
QListView *HearingScheduleList::makeListView(HearingScheduleModel *model)
{
    auto *view = new QListView;
    view->setModel(model);
    view->setItemDelegate(m_rowDelegate);
    // The selected hearing is kept in the model through setSelectedID, so a click can't mark a row
    // by itself.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMouseTracking(true);
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    view->setCursor(Qt::PointingHandCursor);
    connect(view, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The header row returns an invalid QVariant for itemIDRole, which toString() turns into
        // an empty string, so clicking it emits nothing.
        const QString id = index.data(HearingScheduleModel::itemIDRole).toString();
        if (!id.isEmpty())
            Q_EMIT itemSelected(id);
    });
    return view;
}

void HearingScheduleList::applyStyle()
{
    // Row heights follow the metrics; the views lay their rows out again.
    for (QListView *view : {m_upcomingView, m_historyView})
        view->doItemsLayout();
    updateHistoryHeight();
}

void HearingScheduleList::updateHistoryHeight()
{
    // The history is as tall as its rows, at most 276×s, and scrolls beyond.
    const int rows = int(m_historyModel->items().size());
    // With a row height of 60 and s(276) equal to 276, 3 rows give 180, while 5 rows give 276
    // instead of 300 and the view scrolls.
    const int height = qMin(rows * m_rowDelegate->rowHeight(), m_metrics.metrics().s(276));
    m_historyView->setFixedHeight(height);
    // An open history at rest must not be capped, or added rows would be cut off. During a run the
    // animation owns the maximum height, so it is left alone.
    if (m_shownExpanded == true && m_historyAnimation->state() != QAbstractAnimation::Running)
        m_historyRows->setMaximumHeight(QWIDGETSIZE_MAX);
}

// Records the new fold state first, because both finished handlers decide by m_shownExpanded, then
// moves the rows there at once or over the animation's duration.
void HearingScheduleList::animateHistory(bool expanded)
{
    const bool first = !m_shownExpanded.has_value();
    m_shownExpanded = expanded;
    m_historyAnimation->stop();
    // The extra pixel makes room for the divider above the list.
    const int fullHeight = m_historyView->height() + 1;
    // The first state is applied directly, as there is nothing to fold from, and so is every
    // change while reduced motion is on.
    if (first || AppAppearance::shared().reducesMotion()) {
        m_historyRows->setVisible(expanded);
        m_historyRows->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 0);
        return;
    }
    // Rows hidden by an earlier closing have to be visible before their height can grow.
    m_historyRows->show();
    m_historyAnimation->setDuration(historyAnimationMilliseconds);
    m_historyAnimation->setStartValue(expanded ? 0 : fullHeight);
    m_historyAnimation->setEndValue(expanded ? fullHeight : 0);
    m_historyAnimation->start();
    // Lifts the cap after opening so that later listings can make the history taller. The state is
    // checked again in case the handler runs after a closing.
    if (expanded)
        connect(m_historyAnimation, &QVariantAnimation::finished, this, [this] {
            if (m_shownExpanded == true)
                m_historyRows->setMaximumHeight(QWIDGETSIZE_MAX);
        }, Qt::SingleShotConnection);
}

void HearingScheduleList::setListing(const HearingCalendarListing &listing, const std::optional<QString> &selectedItemID,
                                     bool isPastScheduleExpanded)
{
    m_count->setText(QString::number(listing.filteredItems.size()) + QStringLiteral(" 项"));
    m_body->setCurrentIndex(listing.filteredItems.isEmpty() ? 0 : 1);

    m_upcomingModel->setItems(listing.upcomingItems);
    m_upcomingModel->setSelectedID(selectedItemID);
    m_historyModel->setItems(listing.pastItems);
    m_historyModel->setSelectedID(selectedItemID);

    m_upcomingView->setVisible(!listing.upcomingItems.isEmpty());
    m_upcomingSpacer->setVisible(listing.upcomingItems.isEmpty());
    m_historyBlock->setVisible(!listing.pastItems.isEmpty());
    // Only the opacity is read here, and it depends on the flag alone, so the count of 0 has no
    // effect.
    m_historyBlock->setFillOpacity(HearingHistoryToggleContent::make(isPastScheduleExpanded, 0).backgroundOpacity);
    m_toggle->setContent(HearingHistoryToggleContent::make(isPastScheduleExpanded, int(listing.pastItems.size())));
    // Must come before animateHistory, which reads the view's height as the start or end of its
    // run.
    updateHistoryHeight();
    // On the first call m_shownExpanded is empty and differs even from false, so a folded start is
    // applied too.
    if (m_shownExpanded != isPastScheduleExpanded)
        animateHistory(isPastScheduleExpanded);
}
