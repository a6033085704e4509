/*
 * Builds one inbox list card and refreshes it without losing the reader's place. The constructor
 * creates the widget tree once, and present() then works on those same widgets. A click leaves the
 * card as a task id through taskChosen, and the selection comes back in through present(), so the
 * view holds none of its own. Widths arrive as design values in setWidths() and pass through
 * leastWidth(), on which the minimum, the maximum and the size hint all rest. The callback given
 * to followStyle() recomputes the scaled sizes.
 */
#include "ui/inbox/InboxColumnCard.h"

#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Badge.h"
#include "ui/design/CardFill.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolIcon.h"
#include "ui/inbox/DetailWidgets.h"
#include "ui/inbox/InboxTaskListModel.h"
#include "ui/inbox/InboxTaskRowDelegate.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The pending column's outline, drawn over the card.
class CardOutline final : public QWidget
{
public:
    explicit CardOutline(QWidget *parent)
        : QWidget(parent)
    {
        // The outline covers the whole card, so without this it would take the clicks and wheel
        // events meant for the list below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppPalette::color(AppPalette::brand, 0.72), 1.4);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Half of the 1.4 pen width is 0.7, so this inset keeps the full stroke inside the widget
        // instead of clipping its outer half. On a card 200 wide the path runs from 0.7 to 199.3
        // and the stroke from 0 to 200.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 9, 9);
    }
};

// Styling that differs by kind of card, picked once in the constructor. An opacity below 1.0 is
// what makes the constructor install the fade.
struct CardLook {
    AppPalette::Token titleColor;
    AppPalette::Token badgeColor;
    AppPalette::Token badgeFill;
    qreal badgeFillOpacity;
    bool deemphasized;
    qreal opacity;
};

CardLook cardLook(InboxCard card)
{
    switch (card) {
    case InboxCard::pending:
        return {AppPalette::textPrimary, AppPalette::brand, AppPalette::brand, 0.12, false, 1.0};
    case InboxCard::archived:
        return {AppPalette::textSecondary, AppPalette::textSecondary, AppPalette::informational, 0.07, true, 0.84};
    case InboxCard::single:
        return {AppPalette::textPrimary, AppPalette::textSecondary, AppPalette::informational, 0.07, false, 1.0};
    }
    // Each card kind returns above. A new InboxCard value needs its own case, since reaching this
    // line is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace

// Builds from the top down: heading, divider, stacked body, then the optional outline and fade.
// Texts that depend on the rows are blank or count 0 until the first present().
InboxColumnCard::InboxColumnCard(const LayoutMetricsSource &metrics, InboxCard card, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_card(card)
    , m_surface(new SurfaceCard(metrics, 0, SurfaceCard::Height::fill, this))
    , m_model(new InboxTaskListModel(this))
{
    const CardLook look = cardLook(card);
    setObjectName(card == InboxCard::pending    ? QStringLiteral("pendingColumn")
                  : card == InboxCard::archived ? QStringLiteral("archivedColumn")
                                                : QStringLiteral("singleList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_surface);
    fillCardHeight(m_surface);
    QVBoxLayout *column = m_surface->contentLayout();
    column->setSpacing(0);

    m_heading = new QWidget(m_surface);
    auto *headingRow = new QHBoxLayout(m_heading);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    // m_headingSymbol stays null for the other two cards, so the styling callback tests it before
    // use.
    if (card == InboxCard::pending) {
        m_headingSymbol = new SymbolIcon(QStringLiteral("exclamationmark.circle.fill"), AppPalette::brand);
        titleRow->addWidget(m_headingSymbol);
    }
    m_title = new AppLabel(metrics, inboxCardTitle(card), AppFontStyle::style(AppTextStyle::subheadline, AppFontWeight::semibold),
                           look.titleColor);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    m_subtitle = new AppLabel(metrics, inboxCardSubtitle(card, 0), AppFontStyle::style(AppTextStyle::caption2),
                              AppPalette::textSecondary);
    m_subtitle->setMaximumLineCount(1);
    // The two lines stand centred in the heading's fixed height.
    titles->addStretch(1);
    titles->addLayout(titleRow);
    titles->addWidget(m_subtitle);
    titles->addStretch(1);
    headingRow->addLayout(titles, 1);
    m_count = new Badge(metrics, {.font = AppFontStyle::style(AppTextStyle::caption, AppFontWeight::semibold),
                                       .text = look.badgeColor,
                                       .fill = look.badgeFill,
                                       .fillOpacity = look.badgeFillOpacity});
    m_count->setObjectName(QStringLiteral("cardCount"));
    headingRow->addWidget(m_count, 0, Qt::AlignVCenter);
    column->addWidget(m_heading);

    auto *divider = new Divider(Qt::Horizontal, 1.0, m_surface);
    divider->setObjectName(QStringLiteral("cardDivider"));
    column->addWidget(divider);

    auto *bodyHost = new QWidget(m_surface);
    m_body = new QStackedLayout(bodyHost);
    m_list = new QListView(bodyHost);
    m_list->setObjectName(QStringLiteral("taskList"));
    m_list->setModel(m_model);
    // Every archived row would carry the same "已归档" badge: the column's title says it once.
    m_delegate = new InboxTaskRowDelegate(metrics, *m_model, look.deemphasized,
                                          card == InboxCard::archived ? InboxTaskRowDelegate::Badge::hidden
                                                                      : InboxTaskRowDelegate::Badge::shown,
                                          m_list);
    // A view does not take ownership of its delegate; the parent m_list, passed above, is what
    // frees it.
    m_list->setItemDelegate(m_delegate);
    // All rows have one height. present() relies on this when it multiplies a row number by the
    // row height to get a pixel offset.
    m_list->setUniformItemSizes(true);
    // Makes the scroll bar's value a pixel offset, the unit present() computes in. Scrolling per
    // item would count rows and break the anchoring there.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    // The selection lives in the model and is set by present(); a second one kept by the view
    // could disagree with it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Rows can move at the next refresh, so the clicked row is turned into its task id at once.
    // Nothing is selected here: the selection changes only when present() is called with it.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        emit taskChosen(m_model->row(index.row()).id);
    });
    m_body->addWidget(m_list);

    m_empty = new QWidget(bodyHost);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto *empty = new QVBoxLayout(m_empty);
    m_emptySymbol = new SymbolIcon({}, AppPalette::informational);
    m_emptyTitle = new AppLabel(metrics, {}, AppFontStyle::style(AppTextStyle::headline), AppPalette::textPrimary);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyMessage = new AppLabel(metrics, {}, AppFontStyle::style(AppTextStyle::caption), AppPalette::textSecondary);
    m_emptyMessage->setObjectName(QStringLiteral("emptyMessage"));
    m_emptyMessage->setWordWrap(true);
    m_emptyMessage->setAlignment(Qt::AlignHCenter);
    m_processButton = new AppButton(metrics, AppButton::Style::primary, QStringLiteral("处理新收短信"));
    m_processButton->setObjectName(QStringLiteral("processNewMessages"));
    m_processButton->setToolTip(
        QStringLiteral("仅处理上次成功检查后新到的 12368 短信；完整补扫请在工作台选择“完整处理”"));
    connect(m_processButton, &AppButton::clicked, this, &InboxColumnCard::processNewMessagesRequested);
    empty->addStretch(1);
    empty->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyMessage);
    empty->addWidget(m_processButton, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    m_body->addWidget(m_empty);
    column->addWidget(bodyHost, 1);

    if (card == InboxCard::pending) {
        // A sibling of m_surface that is in no layout, so resizeEvent() has to size it by hand.
        // raise() puts it above the surface.
        m_outline = new CardOutline(this);
        m_outline->raise();
    }
    // Only the archived card, at 0.84, gets the effect; the others are at 1.0 and are spared the
    // extra off-screen rendering. The widget takes ownership of the effect.
    if (look.opacity < 1.0) {
        auto *effect = new QGraphicsOpacityEffect(m_surface);
        effect->setOpacity(look.opacity);
        m_surface->setGraphicsEffect(effect);
    }
    // Sizes that depend on the scale are set in this callback and not in the building code above,
    // so that they can be redone when the metrics change. The captured layouts belong to this
    // card's child widgets and live as long as those do.
    followStyle(this, metrics, [this, headingRow, titles, titleRow, empty] {
        const ResponsiveLayoutMetrics &scale = m_metrics.metrics();
        headingRow->setContentsMargins(scale.s(14), 0, scale.s(14), 0);
        headingRow->setSpacing(scale.s(8));
        titles->setSpacing(scale.s(2));
        titleRow->setSpacing(scale.s(6));
        m_heading->setFixedHeight(scale.s(54));
        if (m_headingSymbol)
            m_headingSymbol->setPixelSize(scale.t(14));
        const int padding = scale.s(28);
        empty->setContentsMargins(padding, padding, padding, padding);
        empty->setSpacing(scale.s(11));
        m_emptySymbol->setPixelSize(scale.t(25));
        applyStyle();
    });
}

void InboxColumnCard::applyStyle()
{
    updateWidths();
    // The view caches item positions, so a change of scale needs a fresh layout; a repaint alone
    // would keep the old ones.
    m_list->doItemsLayout();
}

// The floor in real pixels. The scroll bar's extent is added to the one-line width because a
// visible bar takes that much from the rows. With a designed 225, a one-line width of 240 and a
// bar of 14, the archived column gets 254.
int InboxColumnCard::leastWidth() const
{
    const int designed = m_metrics.metrics().s(m_widths.minimum);
    if (m_card != InboxCard::archived)
        return designed;
    // The archived column's floor is no cap: it widens until its longest case number fits on one line.
    return std::max(designed, m_delegate->oneLineStackedWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void InboxColumnCard::updateWidths()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    setMinimumWidth(leastWidth());
    // The maximum is lifted to the floor when the contents need more than the design allows, so
    // the minimum never exceeds it: a scaled maximum of 320 with a floor of 350 gives 350 for
    // both. A maximum of 0, as before the first setWidths(), means no upper limit.
    setMaximumWidth(m_widths.maximum > 0 ? std::max(metrics.s(m_widths.maximum), leastWidth()) : QWIDGETSIZE_MAX);
    // sizeHint() depends on the widths and the rows as well, so the parent layout is told to ask
    // for it again.
    updateGeometry();
}

// The ideal width yields to the floor too; the height is left to the inner layout.
QSize InboxColumnCard::sizeHint() const
{
    return {std::max(m_metrics.metrics().s(m_widths.ideal), leastWidth()), QWidget::sizeHint().height()};
}

void InboxColumnCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_outline)
        m_outline->setGeometry(rect());
}

// Keeps the unscaled design widths. They are scaled at each reading, so a later change of metrics
// needs no new call.
void InboxColumnCard::setWidths(const InboxCardWidths &widths)
{
    m_widths = widths;
    applyStyle();
}

// The anchor has to be measured against the old rows and scroll position, before setRows()
// replaces them, and is restored afterwards by id because its row number may have changed.
void InboxColumnCard::present(const QList<InboxTaskRowInput> &rows, const std::optional<QUuid> &selection,
                              const InboxEmptyState &emptyState, bool processButtonEnabled)
{
    // The row the user is looking at keeps its place on screen: the selected row when visible, else the
    // top row.
    QScrollBar *scrollBar = m_list->verticalScrollBar();
    std::optional<QUuid> anchor;
    int anchorTop = 0;
    const int rowHeight = m_delegate->rowHeight();
    // Without rows there is nothing to hold on to, and a row height of 0 would divide by zero
    // below.
    if (m_model->rowCount() > 0 && rowHeight > 0) {
        const int selectedRow = selection ? m_model->indexOf(*selection) : -1;
        const int selectedTop = selectedRow * rowHeight - scrollBar->value();
        // A partly visible row counts. With rows 60 high, a scroll value of 150 and row 2
        // selected, selectedTop is 120 - 150 = -30; that is greater than -60, so the row becomes
        // the anchor.
        if (selectedRow >= 0 && selectedTop > -rowHeight && selectedTop < m_list->viewport()->height()) {
            anchor = *selection;
            anchorTop = selectedTop;
        } else {
            // The clamp keeps the index valid if the scroll value reaches past the last row.
            const int topRow = std::min(scrollBar->value() / rowHeight, m_model->rowCount() - 1);
            anchor = m_model->row(topRow).id;
            anchorTop = topRow * rowHeight - scrollBar->value();
        }
    }

    m_model->setRows(rows);
    m_model->setSelection(selection);

    if (anchor) {
        const int row = m_model->indexOf(*anchor);
        // The anchor task may have left the list; the scroll position is then left to the view.
        if (row >= 0) {
            // The layout must come first, because it updates the scroll bar's range and setValue()
            // clamps to that range. If the row from the example above moved from 2 to 4, the new
            // value is 240 + 30 = 270 and the row still starts 30 pixels above the viewport.
            m_list->doItemsLayout();
            scrollBar->setValue(row * m_delegate->rowHeight() - anchorTop);
        }
    }

    m_count->setText(inboxCardCount(rows.size()));
    m_subtitle->setText(inboxCardSubtitle(m_card, rows.size()));
    // The new rows may change the longest one-line width, on which the archived column's floor
    // depends.
    updateWidths();
    // The empty state is updated only when it is about to show. While there are rows, its texts
    // and button keep their last values out of sight.
    if (rows.isEmpty()) {
        m_emptySymbol->setSymbolName(emptyState.symbol);
        m_emptyTitle->setText(emptyState.title);
        m_emptyMessage->setText(emptyState.message);
        m_processButton->setVisible(emptyState.showsProcessButton);
        m_processButton->setEnabled(processButtonEnabled);
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_list);
    }
}
