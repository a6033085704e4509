/*
 * Builds the section's widgets once and afterwards only updates them. refresh() carries the typed
 * text through the query to the model, then sets the heading, the empty state's texts and the page
 * to show. The table and the empty state are two pages of one stacked layout, under a column
 * header that stays in place for both. The header paints its titles with the delegate's column
 * widths, measured on the table's viewport. Sizes that depend on the layout metrics are set in
 * followStyle() callbacks.
 */
#include "ui/dashboard/RecentDeliveriesSection.h"

#include "ui/dashboard/DashboardSectionHeading.h"
#include "ui/dashboard/RecentDeliveries.h"
#include "ui/dashboard/RecentDeliveriesModel.h"
#include "ui/dashboard/RecentDeliveryRowDelegate.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppLabel.h"
#include "ui/design/CardFill.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/PlainButton.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The column titles over the table, on the canvas colour with a rule along the bottom.
class RecentTableHeader final : public QWidget
{
public:
    RecentTableHeader(const LayoutMetricsSource &metrics, const QListView *table, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_table(table)
    {
        setObjectName(QStringLiteral("recentTableHeader"));
        // The height is derived from the metrics, so it is set in the callback and not just once.
        followStyle(this, metrics, [this] {
            setFixedHeight(m_metrics.metrics().s(38));
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
        QPainter painter(this);
        painter.fillRect(rect(), AppPalette::color(AppPalette::canvas, 0.72));
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppPalette::color(AppPalette::border));
        painter.setFont(AppFonts::font(AppFontStyle::scaled(11, AppFontWeight::semibold), metrics));
        painter.setPen(AppPalette::color(AppPalette::textSecondary));
        // The titles stand over the rows, which lose the width of the table's scroll bar.
        const int rowWidth = m_table->isVisible() ? m_table->viewport()->width() : width();
        const RecentDeliveryRowDelegate::Columns columns = RecentDeliveryRowDelegate::columns(m_metrics, rowWidth);
        // Same order as columnTitles(): the loop below pairs the two lists by index, so a title
        // without a width would read past the end.
        const QList<int> widths {columns.time, columns.caseNumber, columns.court, columns.documents, columns.status};
        const QStringList titles = RecentDeliveryRowDelegate::columnTitles();
        int x = metrics.s(16);
        for (qsizetype column = 0; column < titles.size(); ++column) {
            painter.drawText(QRect(x, 0, widths.at(column), height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
                             titles.at(column));
            // The starting margin of s(16) and this gap of s(14) repeat those in the delegate's
            // paint(). Change them together, or the titles no longer stand over their cells.
            x += widths.at(column) + metrics.s(14);
        }
    }

private:
    const LayoutMetricsSource &m_metrics;
    const QListView *m_table;
};

} // namespace

// The table header starts as null because it needs the card, which is made in the body. The table
// and the empty state are created without a parent and get one when their layouts are installed.
// The metrics are kept by reference and must outlive the section.
RecentDeliveriesSection::RecentDeliveriesSection(const DeliveryStore &store, const LayoutMetricsSource &metrics,
                                                 QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_model(new RecentDeliveriesModel(store, this)),
      m_heading(new DashboardSectionHeading(metrics, QStringLiteral("最近送达"), QStringLiteral("按收到时间排序"), this)),
      m_showAll(new PlainButton(metrics, QStringLiteral("查看全部"), AppFontStyle::scaled(11, AppFontWeight::semibold),
                                AppPalette::brand, this)),
      m_tableHeader(nullptr), m_table(new QListView), m_emptyState(new QWidget),
      m_emptySymbol(new SymbolIcon({}, AppPalette::informational, 21)),
      m_emptyTitle(new AppLabel(metrics, {}, AppFontStyle::scaled(13, AppFontWeight::semibold), AppPalette::textPrimary)),
      m_emptyDetail(new AppLabel(metrics, {}, AppFontStyle::scaled(11), AppPalette::textSecondary)),
      m_body(new QStackedLayout)
{
    setObjectName(QStringLiteral("recentDeliveries"));
    m_showAll->setObjectName(QStringLiteral("showAllDeliveriesButton"));
    m_table->setObjectName(QStringLiteral("recentDeliveriesTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new RecentDeliveryRowDelegate(metrics, m_table));
    // Lets the view take one row's size for all rows, which holds because the delegate's
    // sizeHint() ignores the index.
    m_table->setUniformItemSizes(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFrameShape(QFrame::NoFrame);
    // Mouse moves then arrive with no button held, so the row under the pointer can get the
    // delegate's hover fill.
    m_table->setMouseTracking(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // This and the next two settings keep the view from filling its own background, so the card
    // behind the rows shows through.
    m_table->viewport()->setAutoFillBackground(false);
    m_table->setAttribute(Qt::WA_TranslucentBackground);
    m_table->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_table, &QListView::clicked, this, [this](const QModelIndex &index) {
        Q_EMIT taskActivated(m_model->taskID(index.row()));
    });
    connect(m_showAll, &QAbstractButton::clicked, this, &RecentDeliveriesSection::showAllRequested);

    auto *empty = new QVBoxLayout(m_emptyState);
    empty->addStretch(1);
    empty->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyDetail, 0, Qt::AlignHCenter);
    empty->addStretch(1);

    auto *card = new SurfaceCard(metrics, 0, SurfaceCard::Height::fill, this);
    m_tableHeader = new RecentTableHeader(metrics, m_table, card);
    // Installed after m_tableHeader is set, because eventFilter() uses that pointer.
    m_table->viewport()->installEventFilter(this);
    auto *bodyHolder = new QWidget;
    bodyHolder->setLayout(m_body);
    // The table is page 0 and the empty state, added below, page 1; refresh() and
    // showsEmptyState() rely on these indexes.
    m_body->addWidget(m_table);
    // The empty state has a fixed height, set in applyStyle(). This holder fills the page instead,
    // and its stretch keeps the empty state at the top.
    auto *emptyHolder = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyHolder);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->addWidget(m_emptyState);
    emptyColumn->addStretch(1);
    m_body->addWidget(emptyHolder);
    card->contentLayout()->setSpacing(0);
    card->contentLayout()->addWidget(m_tableHeader);
    card->contentLayout()->addWidget(bodyHolder, 1);
    fillCardHeight(card);

    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(m_heading, 0, Qt::AlignBottom);
    headingRow->addStretch(1);
    headingRow->addWidget(m_showAll, 0, Qt::AlignBottom);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(headingRow);
    column->addWidget(card, 1);
    // Comes last because applyStyle() uses the layouts installed above.
    followStyle(this, metrics, [this] { applyStyle(); });
}

bool RecentDeliveriesSection::eventFilter(QObject *watched, QEvent *event)
{
    // A scroll bar that appears or goes changes the viewport's width but not the header's, so the
    // header would not repaint by itself and its titles would keep the old widths. The event is
    // only observed and passes on to the base class.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        m_tableHeader->update();
    return QWidget::eventFilter(watched, event);
}

void RecentDeliveriesSection::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    static_cast<QVBoxLayout *>(layout())->setSpacing(metrics.s(12));
    m_emptyState->setFixedHeight(metrics.s(126));
    m_emptyState->layout()->setSpacing(metrics.s(8));
    m_emptySymbol->setPixelSize(metrics.t(21));
    // Row heights come from the scaled metrics, so the view has to ask for the size hints again; a
    // repaint alone would keep the old heights.
    m_table->doItemsLayout();
    m_table->viewport()->update();
}

void RecentDeliveriesSection::refresh(const QString &searchText)
{
    const QString query = RecentDeliveries::query(searchText);
    m_model->refresh(query);
    // Read after the model's refresh, so that the heading's count and the page chosen below match
    // the new rows. With three matches the heading reads "找到 3 项" and page 0 shows.
    const int rows = m_model->rowCount();
    m_heading->setDetail(RecentDeliveries::headingDetail(query, rows));
    const RecentDeliveries::EmptyState empty = RecentDeliveries::emptyState(query);
    m_emptySymbol->setSymbolName(empty.symbol);
    m_emptyTitle->setText(empty.title);
    m_emptyDetail->setText(empty.detail);
    m_body->setCurrentIndex(rows == 0 ? 1 : 0);
}

QString RecentDeliveriesSection::headingDetail() const
{
    return m_heading->detail();
}

bool RecentDeliveriesSection::showsEmptyState() const
{
    // Tells which page the last refresh() chose; it does not count the model's rows again.
    return m_body->currentIndex() == 1;
}

QString RecentDeliveriesSection::emptyTitle() const
{
    return m_emptyTitle->text();
}
