/*
 * Shows four overview counts and three safety rows in two cards, and rearranges them when the
 * breakpoint changes. StatusColumn creates the cells, rows and separators once; applyStyle() then
 * lays them out side by side, or in the compact form as a two-by-two grid and a vertical list. It
 * passes the form down through setForm() and setStacked(), and each child rebuilds its own inner
 * layout in arrange(). Values arrive separately through setMetricValues() and setSafetyRows(), and
 * survive a rearrangement because they live in the child widgets.
 */
#include "ui/dashboard/StatusColumn.h"

#include "ui/dashboard/DashboardSectionHeading.h"
#include "ui/design/AppLabel.h"
#include "ui/design/CardFill.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolIcon.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Layouts are rebuilt when the breakpoint changes the form; the child widgets stay.
void dropLayout(QWidget *widget)
{
    // A widget accepts no second layout while it has one, so this must run before a new layout is
    // constructed on it. Nested layouts are deleted too, but the widgets belong to their parent
    // widget and stay. On the first call there is no layout, and deleting null does nothing.
    delete widget->layout();
}

} // namespace

// The symbol and the labels are made as direct children of this widget, so they outlive the
// layouts that arrange() deletes and creates.
OverviewMetric::OverviewMetric(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_symbol(new SymbolIcon({}, AppPalette::informational, 10, this)),
      m_label(new AppLabel(metrics, {}, AppFontStyle::scaled(10, AppFontWeight::semibold), AppPalette::textSecondary, this)),
      m_value(new AppLabel(metrics, QStringLiteral("0"),
                           AppFontStyle::scaled(23, AppFontWeight::bold, AppFontDesign::rounded), AppPalette::textPrimary,
                           this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    followStyle(this, metrics, [this] { arrange(); });
}

void OverviewMetric::setValue(const OverviewMetricValue &value)
{
    m_symbol->setSymbolName(value.symbol);
    m_label->setText(value.label);
    m_value->setText(QString::number(value.value));
    // Joins label and number into one accessible name, since they are separate labels on screen.
    setAccessibleName(value.label + QStringLiteral("，") + QString::number(value.value));
}

QString OverviewMetric::valueText() const
{
    return m_value->text();
}

// Both flags are stored before arrange() runs, because it reads the form; the divider flag is read
// later, in paintEvent(), and there only for a row cell.
void OverviewMetric::setForm(bool rowCell, bool showsTrailingDivider)
{
    m_rowCell = rowCell;
    m_showsTrailingDivider = showsTrailingDivider;
    arrange();
}

// Builds the layout anew for the current form and metrics. A row cell puts symbol and label on one
// line above the number; a grid cell puts symbol and number on one line above the label. In both,
// equal stretches at the top and bottom centre the content vertically.
void OverviewMetric::arrange()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    dropLayout(this);
    auto *column = new QVBoxLayout(this);
    if (m_rowCell) {
        m_symbol->setPixelSize(metrics.t(10));
        m_label->setFontSpec(AppFontStyle::scaled(10, AppFontWeight::semibold));
        m_value->setFontSpec(AppFontStyle::scaled(23, AppFontWeight::bold, AppFontDesign::rounded));
        column->setContentsMargins(metrics.s(12), 0, metrics.s(12), 0);
        column->setSpacing(metrics.s(5));
        auto *caption = new QHBoxLayout;
        caption->setSpacing(metrics.s(7));
        caption->addWidget(m_symbol, 0, Qt::AlignVCenter);
        caption->addWidget(m_label, 0, Qt::AlignVCenter);
        caption->addStretch(1);
        column->addStretch(1);
        column->addLayout(caption);
        column->addWidget(m_value);
        column->addStretch(1);
        // Clears the minimum that the grid form sets below; otherwise it would remain after a
        // change back to the row form.
        setMinimumHeight(0);
    } else {
        m_symbol->setPixelSize(metrics.t(11));
        m_label->setFontSpec(AppFontStyle::scaled(10, AppFontWeight::medium));
        m_value->setFontSpec(AppFontStyle::scaled(25, AppFontWeight::bold, AppFontDesign::rounded));
        const int padding = metrics.s(15);
        column->setContentsMargins(padding, padding, padding, padding);
        column->setSpacing(metrics.s(9));
        auto *top = new QHBoxLayout;
        top->addWidget(m_symbol, 0, Qt::AlignVCenter);
        top->addStretch(1);
        top->addWidget(m_value, 0, Qt::AlignVCenter);
        column->addStretch(1);
        column->addLayout(top);
        column->addWidget(m_label);
        column->addStretch(1);
        // At least 86×s, and never less than the padded value over its label.
        const int content = 2 * padding + metrics.s(9) + QFontMetrics(m_value->font()).height()
                            + QFontMetrics(m_label->font()).height();
        setMinimumHeight(std::max(metrics.s(86), content));
    }
    update();
}

void OverviewMetric::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor rule = AppPalette::color(AppPalette::border);
    // In the single row a cell draws at most one vertical rule, shortened at both ends. In the
    // grid it draws full rules along its right and bottom edges, and these join up because the
    // grid has no spacing.
    if (m_rowCell) {
        if (m_showsTrailingDivider) {
            const int inset = m_metrics.metrics().s(12);
            // The lower bound of 0 covers a cell shorter than both insets: at a height of 20 with
            // insets of 12, the length would be -4.
            painter.fillRect(QRect(width() - 1, inset, 1, std::max(0, height() - 2 * inset)), rule);
        }
        return;
    }
    painter.fillRect(QRect(width() - 1, 0, 1, height()), rule);
    painter.fillRect(QRect(0, height() - 1, width(), 1), rule);
}

SafetyRow::SafetyRow(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_symbol(new SymbolIcon({}, AppPalette::informational, 11, this)),
      m_title(new AppLabel(metrics, {}, AppFontStyle::scaled(10, AppFontWeight::semibold), AppPalette::textPrimary, this)),
      m_detail(new AppLabel(metrics, {}, AppFontStyle::scaled(9), AppPalette::textSecondary, this))
{
    // The detail's own text width is ignored in layout, so a long text cannot widen the column; it
    // gets the width that is left.
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    followStyle(this, metrics, [this] { arrange(); });
}

void SafetyRow::setRow(const DashboardSafetyRow &row)
{
    m_symbol->setSymbolName(row.state.symbol);
    m_symbol->setTint(row.state.color);
    m_title->setText(row.title);
    m_detail->setText(row.state.detail);
    // The label is limited to one or two lines, so the tooltip carries the whole text.
    m_detail->setToolTip(row.state.detail);
    setAccessibleName(row.title + QStringLiteral("：") + row.state.detail);
}

QString SafetyRow::detailText() const
{
    return m_detail->text();
}

void SafetyRow::setStacked(bool stacked)
{
    m_stacked = stacked;
    arrange();
}

// Builds the layout anew for the current form. Stacked, the symbol and title share a line and the
// detail runs below them across the full width; otherwise the symbol stands at the left of both
// texts. The number of detail lines follows the form: two when stacked, one when not.
void SafetyRow::arrange()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    dropLayout(this);
    if (m_stacked) {
        m_symbol->setPixelSize(metrics.t(11));
        m_symbol->setMinimumWidth(0);
        m_title->setFontSpec(AppFontStyle::scaled(10, AppFontWeight::semibold));
        m_detail->setMaximumLineCount(2);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(metrics.s(12), 0, metrics.s(12), 0);
        column->setSpacing(metrics.s(7));
        auto *line = new QHBoxLayout;
        line->setSpacing(metrics.s(6));
        line->addWidget(m_symbol, 0, Qt::AlignVCenter);
        line->addWidget(m_title, 1, Qt::AlignVCenter);
        column->addStretch(1);
        column->addLayout(line);
        column->addWidget(m_detail);
        column->addStretch(1);
        setMinimumHeight(0);
    } else {
        m_symbol->setPixelSize(metrics.t(12));
        // One width for the symbols of all rows, so that the titles start at the same x below one
        // another.
        m_symbol->setFixedWidth(metrics.s(22));
        m_title->setFontSpec(AppFontStyle::scaled(11, AppFontWeight::semibold));
        m_detail->setMaximumLineCount(1);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(metrics.s(14), 0, metrics.s(14), 0);
        row->setSpacing(metrics.s(10));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(metrics.s(3));
        texts->addStretch(1);
        texts->addWidget(m_title);
        texts->addWidget(m_detail);
        texts->addStretch(1);
        row->addWidget(m_symbol, 0, Qt::AlignVCenter);
        row->addLayout(texts, 1);
        // The counterpart of the 0 in the stacked form: both branches set the minimum, so neither
        // inherits the other's.
        setMinimumHeight(metrics.s(51));
    }
}

// In this class m_metrics is the list of overview cells, and the layout metrics are kept in
// m_source, unlike in the two classes above. The metric grid and the safety group get no layout
// here, because applyStyle() builds theirs.
StatusColumn::StatusColumn(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_source(metrics), m_overviewCard(new SurfaceCard(metrics, 0, SurfaceCard::Height::fill, this)),
      m_overviewHeading(new QWidget), m_metricGrid(new QWidget),
      m_safetyHeading(new DashboardSectionHeading(metrics, QStringLiteral("安全状态"), QStringLiteral("授权与本地保护"), this)),
      m_safetyCard(new SurfaceCard(metrics, 0, SurfaceCard::Height::fill, this)), m_safetyGroup(new QWidget),
      m_privacyNote(new QWidget(this))
{
    setObjectName(QStringLiteral("statusColumn"));
    auto *heading = new QHBoxLayout(m_overviewHeading);
    heading->addWidget(new AppLabel(metrics, QStringLiteral("处理概览"), AppFontStyle::scaled(15, AppFontWeight::bold),
                                    AppPalette::textPrimary),
                       0, Qt::AlignBaseline);
    heading->addStretch(1);
    heading->addWidget(new AppLabel(metrics, QStringLiteral("本地任务状态"), AppFontStyle::scaled(10),
                                    AppPalette::textSecondary),
                       0, Qt::AlignBaseline);
    for (int position = 0; position < 4; ++position)
        m_metrics.append(new OverviewMetric(metrics, m_metricGrid));

    QVBoxLayout *overview = m_overviewCard->contentLayout();
    overview->setSpacing(0);
    overview->addWidget(m_overviewHeading);
    overview->addWidget(new Divider(Qt::Horizontal));
    overview->addWidget(m_metricGrid, 1);

    for (int position = 0; position < 3; ++position) {
        m_safetyRows.append(new SafetyRow(metrics, m_safetyGroup));
        // Three rows need two separators, one between each pair of neighbours; applyStyle() turns
        // them to suit the form.
        if (position < 2)
            m_safetySeparators.append(new Divider(Qt::Vertical, 1.0, m_safetyGroup));
    }
    m_safetyCard->contentLayout()->addWidget(m_safetyGroup, 1);
    fillCardHeight(m_overviewCard);
    fillCardHeight(m_safetyCard);

    auto *note = new QHBoxLayout(m_privacyNote);
    note->addWidget(new SymbolIcon(QStringLiteral("lock.shield"), AppPalette::positive, 10));
    note->addWidget(new AppLabel(metrics, QStringLiteral("本机处理 · 敏感数据不外发 · 操作可追溯"),
                                 AppFontStyle::scaled(10, AppFontWeight::medium), AppPalette::textSecondary));
    note->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_overviewCard);
    column->addWidget(m_safetyHeading);
    column->addWidget(m_safetyCard);
    column->addWidget(m_privacyNote);
    column->addStretch(1);
    // Has to follow the layouts above: applyStyle() reads this widget's layout and those of the
    // heading and the note without checking for null.
    followStyle(this, metrics, [this] { applyStyle(); });
}

// Sets the scaled margins and heights first, then deletes and rebuilds the layouts of the metric
// grid and the safety group. It can run any number of times, since the cells, rows and separators
// are reused and only layouts are created.
void StatusColumn::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_source.metrics();
    const bool compact = metrics.breakpoint == Breakpoint::compact;
    static_cast<QVBoxLayout *>(layout())->setSpacing(metrics.s(12));
    m_overviewHeading->layout()->setContentsMargins(metrics.s(14), 0, metrics.s(14), 0);
    m_overviewHeading->setFixedHeight(metrics.s(50));
    m_safetyHeading->setContentsMargins(0, metrics.s(3), 0, 0);
    m_privacyNote->layout()->setContentsMargins(metrics.s(3), 0, metrics.s(3), 0);
    m_privacyNote->layout()->setSpacing(metrics.s(8));
    // Relies on the symbol being the first item in the note's layout. A widget put before it would
    // make this cast wrong.
    static_cast<SymbolIcon *>(m_privacyNote->layout()->itemAt(0)->widget())->setPixelSize(metrics.t(10));

    // A fixed height sets both the minimum and the maximum, so the compact form has to lift both
    // before the cards can grow with their content.
    if (compact) {
        m_overviewCard->setMinimumHeight(0);
        m_overviewCard->setMaximumHeight(QWIDGETSIZE_MAX);
        m_safetyCard->setMinimumHeight(0);
        m_safetyCard->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_overviewCard->setFixedHeight(metrics.s(142));
        m_safetyCard->setFixedHeight(metrics.s(112));
    }

    dropLayout(m_metricGrid);
    auto *grid = new QGridLayout(m_metricGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int position = 0; position < m_metrics.size(); ++position) {
        OverviewMetric *metric = m_metrics.at(position);
        // Positions 0 to 2 get a trailing divider in the row form, the last cell none. In the
        // compact form the flag has no effect.
        metric->setForm(!compact, position < 3);
        // Two columns in the compact form: position 2 goes to row 1, column 0, and position 3 to
        // row 1, column 1. Otherwise all four stand in row 0.
        if (compact)
            grid->addWidget(metric, position / 2, position % 2);
        else
            grid->addWidget(metric, 0, position);
    }

    dropLayout(m_safetyGroup);
    // The casts give both branches the common type that the conditional operator needs.
    QBoxLayout *group = compact ? static_cast<QBoxLayout *>(new QVBoxLayout(m_safetyGroup))
                                : static_cast<QBoxLayout *>(new QHBoxLayout(m_safetyGroup));
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    for (int position = 0; position < m_safetyRows.size(); ++position) {
        // The two senses are opposite: rows listed below one another have the width for symbol and
        // texts side by side, while rows standing side by side are narrow and stack theirs.
        m_safetyRows.at(position)->setStacked(!compact);
        group->addWidget(m_safetyRows.at(position), 1);
        if (position < m_safetySeparators.size()) {
            Divider *separator = m_safetySeparators.at(position);
            separator->setOrientation(compact ? Qt::Horizontal : Qt::Vertical);
            if (compact) {
                group->addWidget(separator);
            } else {
                // The wrapper layout keeps the vertical line s(12) away from the top and bottom.
                // It is nested in the group's layout, so the next dropLayout() deletes it too.
                auto *padded = new QVBoxLayout;
                padded->setContentsMargins(0, metrics.s(12), 0, metrics.s(12));
                padded->addWidget(separator);
                group->addLayout(padded);
            }
        }
    }
}

void StatusColumn::setMetricValues(const QList<OverviewMetricValue> &values)
{
    // Values go to the cells by position. A shorter list leaves the remaining cells as they were,
    // and values beyond the fourth are ignored.
    for (qsizetype position = 0; position < values.size() && position < m_metrics.size(); ++position)
        m_metrics.at(position)->setValue(values.at(position));
}

void StatusColumn::setSafetyRows(const QList<DashboardSafetyRow> &rows)
{
    // Stops at the shorter of the two lists, as above, here with three rows.
    for (qsizetype position = 0; position < rows.size() && position < m_safetyRows.size(); ++position)
        m_safetyRows.at(position)->setRow(rows.at(position));
}
