/*
 * Builds a pane with a fixed header, a scrolling body and a fixed footer, and refills its labels
 * each time setItem is called. The constructor creates the widget tree once, with makeSummary and
 * makeFactsBlock supplying the body's blocks. Each building function leaves a lambda in
 * m_styleSteps that holds the spacings and sizes of the layouts it created, and applyStyle replays
 * that list, so the steps have to be gathered before followStyle receives its callback. setItem
 * turns an item and a time into a HearingDetailContent and copies its texts into the existing
 * labels, without adding or removing widgets.
 */
#include "HearingDetailPane.h"

#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedBox.h"
#include "ui/design/TagLabel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

// The widgets are created without a parent; each gets one when the layout holding it is attached
// to a widget, so the pane ends up owning them through its child tree. The labels made here start
// empty and stay so until setItem. metrics is kept by reference and must outlive the pane.
HearingDetailPane::HearingDetailPane(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_caseNumber(new AppLabel(metrics, {}, AppFontStyle::scaled(22, AppFontWeight::bold)))
    , m_court(new AppLabel(metrics, {}, AppFontStyle::scaled(13), AppPalette::textSecondary))
    , m_badge(new TagLabel(metrics, AppFontStyle::scaled(11, AppFontWeight::semibold), AppPalette::positive,
                                   TagLabel::Chip{.fillOpacity = 0.09, .cornerRadius = 6,
                                                          .horizontalPadding = 9, .verticalPadding = 6}))
    , m_month(new AppLabel(metrics, {}, AppFontStyle::scaled(11, AppFontWeight::semibold), AppPalette::positive))
    , m_day(new AppLabel(metrics, {}, AppFontStyle::scaled(27, AppFontWeight::bold)))
    , m_dateTile(new RoundedBox({.fill = AppPalette::positive, .fillOpacity = 0.09, .radius = 8}))
    , m_hearingDate(new AppLabel(metrics, {}, AppFontStyle::scaled(19, AppFontWeight::semibold)))
    , m_timingWord(new AppLabel(metrics, {}, AppFontStyle::scaled(11, AppFontWeight::medium)))
    , m_recordNote(new AppLabel(metrics, {}, AppFontStyle::scaled(12), AppPalette::textSecondary))
    , m_openCalendar(new AppButton(metrics, AppButton::Style::primary, QStringLiteral("在日历应用中查看"),
                                   QStringLiteral("arrow.up.forward.app")))
{
    setObjectName(QStringLiteral("hearingDetailPane"));
    m_caseNumber->setObjectName(QStringLiteral("hearingDetailCaseNumber"));
    m_caseNumber->setSelectable(true);
    m_caseNumber->setWordWrap(true);
    m_badge->setObjectName(QStringLiteral("hearingWriteStatusBadge"));
    m_hearingDate->setObjectName(QStringLiteral("hearingDetailDate"));
    m_hearingDate->setWordWrap(true);
    m_timingWord->setObjectName(QStringLiteral("hearingDetailTimingWord"));
    m_openCalendar->setObjectName(QStringLiteral("openCalendarFromDetailButton"));

    // Header: case number and court, the write status at the far end.
    auto *headerTexts = new QVBoxLayout;
    headerTexts->setContentsMargins(0, 0, 0, 0);
    headerTexts->addWidget(m_caseNumber);
    headerTexts->addWidget(m_court);
    // The header layouts have no widget yet; adding them to the pane's column further down
    // reparents their labels. Stretch 1 gives the texts the spare width, so a long case number
    // wraps beside the badge.
    auto *header = new QHBoxLayout;
    header->addLayout(headerTexts, 1);
    header->addWidget(m_badge, 0, Qt::AlignTop);

    // Body: the summary, the facts and the write record.
    m_recordNote->setWordWrap(true);
    auto *noteBox = new RoundedBox({.fill = AppPalette::positive, .fillOpacity = 0.07, .radius = 7});
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->addWidget(m_recordNote);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("hearingDetailBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(makeSummary());
    // The row counts fix how many label pairs exist: setItem fills at most 5 facts here and 3 in
    // the write record, so a further fact in the content also needs a higher count.
    bodyLayout->addWidget(makeFactsBlock(QStringLiteral("案件与开庭信息"), QStringLiteral("building.columns"), m_caseInfoRows, 5));
    bodyLayout->addWidget(makeFactsBlock(QStringLiteral("日历写入记录"), QStringLiteral("calendar.badge.checkmark"),
                                         m_writeRecordRows, 3, noteBox));
    // Takes the height left over when the viewport is taller than the content; without it the
    // blocks would share that height and drift apart.
    bodyLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(body);
    // Makes the body follow the viewport's width, which lets the wrapping labels break their lines
    // while the horizontal bar is off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns automatic background filling on for its widget, so this has to
    // come after it for the background behind the pane to show through.
    body->setAutoFillBackground(false);

    // Footer: the read-back note and the button.
    auto *footerWidget = new QWidget;
    auto *footer = new QHBoxLayout(footerWidget);
    footer->addWidget(new AppLabel(metrics, QStringLiteral("日程已由应用回读确认"), AppFontStyle::scaled(11),
                                   AppPalette::textSecondary));
    footer->addStretch(1);
    footer->addWidget(m_openCalendar);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new Divider);
    // Only the scroll area stretches, so header and footer stay in place while the body scrolls.
    column->addWidget(scroll, 1);
    column->addWidget(new Divider);
    column->addWidget(footerWidget);

    // clicked carries a bool that the parameterless signal drops. The pane opens nothing itself
    // and leaves that to whoever is connected.
    connect(m_openCalendar, &QPushButton::clicked, this, &HearingDetailPane::openCalendarRequested);
    // The captured layouts belong to the pane's widget tree, which also owns the list holding this
    // lambda. metrics() is asked again on each run, so a step must not cache its values.
    m_styleSteps.append([this, header, headerTexts, bodyLayout, noteLayout, footer, footerWidget] {
        const ResponsiveLayoutMetrics &current = m_metrics.metrics();
        const int padding = current.s(18);
        header->setContentsMargins(padding, padding, padding, padding);
        header->setSpacing(current.s(14));
        headerTexts->setSpacing(current.s(4));
        bodyLayout->setContentsMargins(padding, padding, padding, padding);
        bodyLayout->setSpacing(current.s(18));
        const int note = current.s(11);
        noteLayout->setContentsMargins(note, note, note, note);
        footer->setContentsMargins(padding, 0, padding, 0);
        footerWidget->setFixedHeight(current.s(64));
    });
    // Comes last, when the four steps from makeSummary, the two fact blocks and this constructor
    // are all in m_styleSteps.
    followStyle(this, metrics, [this] { applyStyle(); });
}

// Puts the tile with month above day beside the full date and the timing word. It can run only
// once per pane: it installs a layout on m_dateTile, and Qt refuses a second layout on the same
// widget.
QWidget *HearingDetailPane::makeSummary()
{
    auto *dateColumn = new QVBoxLayout(m_dateTile);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below keep month and day centred in the square tile.
    dateColumn->addStretch(1);
    dateColumn->addWidget(m_month, 0, Qt::AlignHCenter);
    dateColumn->addWidget(m_day, 0, Qt::AlignHCenter);
    dateColumn->addStretch(1);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_hearingDate);
    texts->addWidget(m_timingWord);

    auto *summary = new RoundedBox(
        {.fill = AppPalette::canvas, .fillOpacity = 0.65, .outline = AppPalette::border, .outlineOpacity = 0.75,
         .radius = 8});
    summary->setObjectName(QStringLiteral("hearingSummary"));
    auto *row = new QHBoxLayout(summary);
    row->addWidget(m_dateTile);
    row->addLayout(texts, 1);
    m_styleSteps.append([this, dateColumn, texts, row] {
        const ResponsiveLayoutMetrics &current = m_metrics.metrics();
        dateColumn->setSpacing(current.s(2));
        m_dateTile->setFixedSize(current.s(62), current.s(62));
        texts->setSpacing(current.s(4));
        const int padding = current.s(14);
        row->setContentsMargins(padding, padding, padding, padding);
        row->setSpacing(current.s(14));
    });
    return summary;
}

// Builds a titled block of rowCount empty label pairs and appends the pairs to rows, in the order
// in which setItem later fills them. A note, when given, goes under the last pair and becomes a
// child of the block.
QWidget *HearingDetailPane::makeFactsBlock(const QString &title, const QString &symbol, QList<FactRow> &rows,
                                           int rowCount, QWidget *note)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new TagLabel(m_metrics, AppFontStyle::scaled(14, AppFontWeight::semibold), AppPalette::textPrimary);
    heading->setText(title);
    heading->setSymbolName(symbol);
    column->addWidget(heading);

    auto *rowsLayout = new QVBoxLayout;
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    QList<QHBoxLayout *> rowLayouts;
    for (int index = 0; index < rowCount; ++index) {
        FactRow row{new AppLabel(m_metrics, {}, AppFontStyle::scaled(11, AppFontWeight::medium), AppPalette::textSecondary),
                    new AppLabel(m_metrics, {}, AppFontStyle::scaled(12, AppFontWeight::medium))};
        row.value->setSelectable(true);
        row.value->setWordWrap(true);
        // Ignored drops the text's own width from the layout's sums, so a long value wraps in the
        // space left beside its label and can't widen the body.
        row.value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *line = new QHBoxLayout;
        line->addWidget(row.label, 0, Qt::AlignTop);
        line->addWidget(row.value, 1);
        rowsLayout->addLayout(line);
        rowLayouts.append(line);
        rows.append(row);
    }
    if (note)
        rowsLayout->addWidget(note);
    column->addLayout(rowsLayout);
    // rows is captured by reference, so it must be a member list that lives as long as
    // m_styleSteps, never a local one. rowLayouts is local and is therefore captured by value.
    m_styleSteps.append([this, column, rowsLayout, rowLayouts, &rows] {
        const ResponsiveLayoutMetrics &current = m_metrics.metrics();
        column->setSpacing(current.s(11));
        rowsLayout->setSpacing(current.s(10));
        for (QHBoxLayout *line : rowLayouts)
            line->setSpacing(current.s(12));
        // One shared label width lines the values up in a column.
        for (const FactRow &row : rows)
            row.label->setFixedWidth(current.s(72));
    });
    return block;
}

void HearingDetailPane::applyStyle()
{
    // as_const selects the const iterators, so the loop doesn't detach the implicitly shared list.
    for (const std::function<void()> &step : std::as_const(m_styleSteps))
        step();
}

// Derives every text from the same item and now, so the date, badge and timing word describe one
// moment. They stay as they are until the next call.
void HearingDetailPane::setItem(const HearingCalendarCaseItem &item, const QDateTime &now)
{
    const HearingDetailContent content = HearingDetailContent::make(item, now);
    m_caseNumber->setText(content.caseNumber);
    m_court->setText(content.courtLine);
    m_badge->setText(content.badgeTitle);
    m_badge->setSymbolName(content.badgeSymbol);
    m_month->setText(content.month);
    m_day->setText(content.day);
    m_hearingDate->setText(content.hearingDate);
    m_timingWord->setText(content.timingWord);
    m_timingWord->setColorToken(content.isUpcoming ? AppPalette::positive : AppPalette::textSecondary);
    // Pairs labels and values by index and stops at the shorter list: 5 label pairs and 4 values
    // fill indexes 0 to 3 and leave pair 4 as it was.
    const auto fill = [](QList<FactRow> &rows, const QList<HearingDetailContent::Row> &values) {
        for (int index = 0; index < rows.size() && index < values.size(); ++index) {
            rows[index].label->setText(values.at(index).label);
            rows[index].value->setText(values.at(index).value);
        }
    };
    fill(m_caseInfoRows, content.caseInfoRows);
    fill(m_writeRecordRows, content.writeRecordRows);
    m_recordNote->setText(content.recordNote);
}
