/*
 * Shows one priority group as a card: a header with count and navigation button above either an
 * empty-state line or a summary of one task. setContent fills the widgets, and the button later
 * emits the destination of the stored content. The summary has a one-row and a two-row
 * arrangement, chosen from breakpoint, panel width and text widths. New content and resizing
 * rebuild it only when that choice changes, whereas a style change always does. The same widgets
 * move between both arrangements, so properties set for one must be reset for the other.
 */
#include "ui/dashboard/PriorityPanel.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/ElidedText.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/PlainButton.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolTile.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The capsule along the leading edge of the emphasised panel.
class AccentBar final : public QWidget
{
public:
    explicit AccentBar(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The colour is looked up while painting, so a repaint is enough to follow an appearance
        // change.
        connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
    }
    AppPalette::Token tint = AppPalette::brand;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::color(tint));
        // Half the width as radius makes the ends round: the 3 pixel bar gets a radius of 1.5.
        painter.drawRoundedRect(rect(), width() / 2.0, width() / 2.0);
    }
};

// Deleting a layout also deletes its nested layouts but not the widgets it arranged, which stay
// children of the widget and can be placed again. The old layout must go first, because a widget
// accepts no second one. Without a layout, as on the first call, the delete does nothing.
void clearLayout(QWidget *widget)
{
    delete widget->layout();
}

} // namespace

// Widgets created without a parent here are adopted when a layout places them. The symbol tile,
// case block, badge, document text and time are not placed in this body; arrangeSummary does that.
PriorityPanel::PriorityPanel(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_card(new SurfaceCard(metrics, 0, SurfaceCard::Height::content, this)),
      m_accentBar(new AccentBar(this)), m_header(new QHBoxLayout),
      m_count(new AppLabel(metrics, QStringLiteral("0"), AppFontStyle::scaled(34, AppFontWeight::bold, AppFontDesign::rounded),
                           AppPalette::textPrimary)),
      m_titles(new QWidget),
      m_title(new AppLabel(metrics, {}, AppFontStyle::scaled(15, AppFontWeight::bold), AppPalette::textPrimary)),
      m_subtitle(new AppLabel(metrics, {}, AppFontStyle::scaled(9), AppPalette::textSecondary)),
      m_button(new PlainButton(metrics, {}, AppFontStyle::scaled(10, AppFontWeight::semibold), AppPalette::brand)),
      m_summaryArea(new QWidget), m_emptyState(new QWidget),
      m_checkTile(new SymbolTile(metrics, 26, 11, QStringLiteral("checkmark"), AppPalette::positive,
                                   {.radius = 6, .fillOpacity = 0.09})),
      m_emptyText(new AppLabel(metrics, {}, AppFontStyle::scaled(12, AppFontWeight::medium), AppPalette::textSecondary)),
      m_taskSummary(new QWidget), m_symbolTile(new SymbolTile(metrics, 29, 13, {}, AppPalette::brand,
                                                                   {.radius = 6, .fillOpacity = 0.09})),
      m_caseBlock(new QWidget),
      m_caseNumber(new AppLabel(metrics, {}, AppFontStyle::scaled(13, AppFontWeight::semibold), AppPalette::textPrimary)),
      m_courtName(new ElidedText(metrics, AppFontStyle::scaled(10), AppPalette::textSecondary)),
      m_badge(new StatusBadge(metrics, DeliveryTaskStatus::pendingReview)),
      m_documents(new ElidedText(metrics, AppFontStyle::scaled(10), AppPalette::textSecondary)),
      m_receivedTime(new AppLabel(metrics, {}, AppFontStyle::scaled(9, AppFontWeight::regular, AppFontDesign::monospaced),
                                  AppPalette::textSecondary))
{
    m_button->setObjectName(QStringLiteral("priorityPanelButton"));
    m_button->setTrailingSymbol(QStringLiteral("chevron.right"), 8, 5);
    // Reads the destination at the click, so it follows the latest setContent.
    connect(m_button, &QAbstractButton::clicked, this, [this] { Q_EMIT navigationRequested(m_content.destination); });

    auto *titles = new QVBoxLayout(m_titles);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);

    m_header->addWidget(m_count, 0, Qt::AlignVCenter);
    m_header->addWidget(m_titles, 0, Qt::AlignVCenter);
    m_header->addStretch(1);
    m_header->addWidget(m_button, 0, Qt::AlignVCenter);
    // The header layout gets a widget of its own, which applyStyle reaches through parentWidget()
    // to set the minimum height.
    auto *headerWidget = new QWidget;
    headerWidget->setLayout(m_header);

    auto *empty = new QHBoxLayout(m_emptyState);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->addWidget(m_checkTile);
    empty->addWidget(m_emptyText);
    empty->addStretch(1);

    auto *caseBlock = new QVBoxLayout(m_caseBlock);
    caseBlock->setContentsMargins(0, 0, 0, 0);
    caseBlock->addWidget(m_caseNumber);
    caseBlock->addWidget(m_courtName);
    m_caseNumber->setObjectName(QStringLiteral("priorityCaseNumber"));

    auto *summary = new QVBoxLayout(m_summaryArea);
    // Both alternatives share this area. setContent shows exactly one of them, and a hidden widget
    // takes no room in a box layout.
    summary->addWidget(m_emptyState);
    summary->addWidget(m_taskSummary);

    QVBoxLayout *content = m_card->contentLayout();
    content->setSpacing(0);
    content->addWidget(headerWidget);
    content->addWidget(new Divider(Qt::Horizontal));
    content->addWidget(m_summaryArea, 1);

    // The accent bar is left out of this layout; resizeEvent places it over the card.
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_card);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void PriorityPanel::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_header->setSpacing(metrics.s(13));
    m_header->setContentsMargins(metrics.s(16), 0, metrics.s(16), 0);
    m_header->parentWidget()->setMinimumHeight(metrics.s(62));
    // A fixed width keeps the titles in place whether the count has one digit or several.
    m_count->setFixedWidth(metrics.s(60));
    static_cast<QVBoxLayout *>(m_titles->layout())->setSpacing(metrics.s(3));
    // The summary keeps the card's inner margin below its last line, as the header does above its own.
    m_summaryArea->layout()->setContentsMargins(metrics.s(16), metrics.s(10), metrics.s(16), metrics.s(12));
    static_cast<QHBoxLayout *>(m_emptyState->layout())->setSpacing(metrics.s(10));
    static_cast<QVBoxLayout *>(m_caseBlock->layout())->setSpacing(metrics.s(4));
    // Rebuilt even if the number of rows stays the same, because its spacings and the document
    // width are scaled when it is built.
    arrangeSummary();
    // The bar's inset depends on the scale too, and a style change need not resize the panel. The
    // handler ignores its event, so null will do.
    resizeEvent(nullptr);
}

void PriorityPanel::arrangeSummary()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    clearLayout(m_taskSummary);
    // Undoes the limits of the one-row branch; otherwise the document text would keep its narrow
    // maximum and right alignment in two rows. The Ignored policy stops a long text from widening
    // the panel, and the text takes the width left beside the time.
    m_documents->setMaximumWidth(QWIDGETSIZE_MAX);
    m_documents->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_documents->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The case number is never cut: where the one row leaves it too little room, the summary takes the
    // two rows of the widest windows.
    m_twoRows = wantsTwoRows();
    if (m_twoRows) {
        auto *column = new QVBoxLayout(m_taskSummary);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(metrics.s(13));
        auto *first = new QHBoxLayout;
        first->setSpacing(metrics.s(11));
        first->addWidget(m_symbolTile, 0, Qt::AlignVCenter);
        first->addWidget(m_caseBlock, 1, Qt::AlignVCenter);
        // A spacer item takes no spacing before it: it stands for the spacing and the spacer.
        first->addSpacing(metrics.s(11) + metrics.s(8));
        first->addWidget(m_badge, 0, Qt::AlignVCenter);
        auto *second = new QHBoxLayout;
        second->setSpacing(metrics.s(10));
        second->addWidget(m_documents, 1);
        second->addWidget(m_receivedTime);
        column->addLayout(first);
        column->addLayout(second);
    } else {
        auto *row = new QHBoxLayout(m_taskSummary);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(metrics.s(10));
        // Top alignment puts the document text, badge and time level with the case number rather
        // than halfway down the two-line case block.
        row->addWidget(m_symbolTile, 0, Qt::AlignTop);
        row->addWidget(m_caseBlock, 1, Qt::AlignTop);
        row->addSpacing(metrics.s(10) + metrics.s(12));
        // In one row the document text is capped so that it cannot crowd out the case number, and
        // Preferred lets it shrink below its natural width.
        m_documents->setMaximumWidth(metrics.s(160));
        m_documents->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_documents->setMinimumWidth(0);
        m_documents->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(m_documents, 0, Qt::AlignTop);
        row->addWidget(m_badge, 0, Qt::AlignTop);
        row->addWidget(m_receivedTime, 0, Qt::AlignTop);
    }
    // One row or two need different heights: the dashboard's rows follow.
    updateGeometry();
}

bool PriorityPanel::summaryFitsOneRow() const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const QFontMetrics numberMetrics(m_caseNumber->font());
    // The court name reserves only the width of a fixed short text, so a long name does not force
    // two rows. The case number counts in full.
    const QFontMetrics courtMetrics(m_courtName->font());
    // Tile, case block, spacer, a few characters of the document text, badge and time, with the spacings.
    const int caseBlock = std::max(numberMetrics.horizontalAdvance(m_caseNumber->text()),
                                   courtMetrics.horizontalAdvance(QStringLiteral("法院待确认")));
    // With a scale of 1, a case block of 150, a badge of 50 and a time of 70, this gives 32 + 29 +
    // 150 + 12 + 40 + 50 + 70 + 50 = 433.
    const int needed = 2 * metrics.s(16) + metrics.s(29) + caseBlock + metrics.s(12) + metrics.s(40)
                       + m_badge->sizeHint().width() + m_receivedTime->sizeHint().width() + 5 * metrics.s(10);
    // Going back to one row leaves room for the page's scroll bar: the taller two rows may have brought
    // it, and one row must not bring the two rows back by the width it takes.
    const int scrollBar = m_twoRows ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    // If 433 is needed and the scroll bar takes 14, a panel 440 wide stays in one row, but one
    // already in two rows returns to one only from 447.
    return needed + scrollBar <= width();
}

// The answer depends on the current m_twoRows as well as on width and texts, so compare it with
// m_twoRows before changing that field.
bool PriorityPanel::wantsTwoRows() const
{
    return m_metrics.metrics().breakpoint == Breakpoint::expansive || !summaryFitsOneRow();
}

// At least the panel's floor height, and never less than its content needs (a two-row summary).
QSize PriorityPanel::minimumSizeHint() const
{
    const QSize content = QWidget::minimumSizeHint();
    // With a scale of 1, content 96 high is raised to 108, while content 130 high keeps its 130.
    return {content.width(), std::max(content.height(), m_metrics.metrics().s(108))};
}

QSize PriorityPanel::sizeHint() const
{
    const QSize content = QWidget::sizeHint();
    // The preferred height never falls below the minimum, so the floor also holds where a layout
    // goes by the size hint.
    return {content.width(), std::max(content.height(), minimumSizeHint().height())};
}

void PriorityPanel::setContent(const PriorityPanelContent &content)
{
    m_content = content;
    m_count->setText(QString::number(content.count));
    m_title->setText(content.title);
    m_subtitle->setText(content.subtitle);
    m_button->setText(content.buttonTitle());
    m_button->setColorToken(content.tint);
    m_button->setToolTip(content.actionTitle);
    m_button->setAccessibleName(content.actionTitle);
    m_button->updateGeometry();
    m_accentBar->setVisible(content.emphasized);
    // The constructor creates this widget as an AccentBar, which makes the cast valid.
    static_cast<AccentBar *>(m_accentBar)->tint = content.tint;
    m_emptyText->setText(content.emptyText);
    m_emptyState->setVisible(!content.task);
    m_taskSummary->setVisible(content.task.has_value());
    // Without a task the summary widgets keep their previous texts; they are hidden, so nothing
    // stale is seen.
    if (content.task) {
        const PriorityTaskSummary &task = *content.task;
        m_symbolTile->setSymbol(content.symbol, content.tint);
        m_caseNumber->setText(task.caseNumber);
        m_courtName->setText(task.courtName);
        m_badge->setStatus(task.status, task.statusTitle);
        m_documents->setText(task.documentSummary);
        m_receivedTime->setText(task.receivedTime);
    }
    // Comes after the texts are set, because the fit is measured from the new case number, badge
    // and time.
    if (m_twoRows != wantsTwoRows())
        arrangeSummary();
}

void PriorityPanel::resizeEvent(QResizeEvent *)
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    if (m_twoRows != wantsTwoRows())
        arrangeSummary();
    const int inset = metrics.s(10);
    // Only the inset is scaled; the offset of 1 and the width of 3 are plain pixels. A height of
    // 108 with an inset of 10 gives a bar 88 high, and a panel lower than both insets gives 0
    // instead of a negative height.
    m_accentBar->setGeometry(1, inset, 3, std::max(0, height() - 2 * inset));
    // Bar and card are siblings that overlap, so the bar has to be on top to be seen.
    m_accentBar->raise();
}
