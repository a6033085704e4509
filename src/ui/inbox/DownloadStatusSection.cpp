/*
 * Fills the download section from the task the view currently shows. Task and store values are
 * first condensed into one Shown value, and the widgets are then built from that value alone,
 * apart from fixed labels and metrics. From top to bottom come the status row, the merge buttons,
 * the merge outcome and the summons block, the last three only when they have content. Button
 * clicks go straight to slots of the detail view, so this code starts no operation itself.
 */
#include "ui/inbox/DownloadStatusSection.h"

#include "platform/calendar/CalendarAccountName.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Gathers first and builds second. beginShowing receives the previous and the new content, and a
// false result ends the call before a widget is created. New varying content belongs in Shown, not
// in a direct read from the task further down, so that it takes part in that decision.
void DownloadStatusSection::present()
{
    const DeliveryTask &task = m_view.task();
    const DeliveryStore &store = m_view.store();
    Shown shown;
    // Designated initialisers must keep the field order of DownloadStatusInput. The four operation
    // states are looked up by the id of the same task, so the row never mixes two tasks.
    shown.row = downloadStatusRow({
        .status = task.status,
        .isFinallyIgnored = task.isFinallyIgnored(),
        .hasDocuments = !task.documents.isEmpty(),
        .hasMessageDocumentTitle = task.hasMessageDocumentTitle(),
        .hasOriginalURL = task.originalURL.has_value(),
        .hasMatchedCasePath = task.matchedCasePath.has_value(),
        .download = store.downloadState(task.id),
        .merge = store.mergeState(task.id),
        .archive = store.archiveState(task.id),
        .rearchive = store.rearchiveState(task.id),
    });
    // Without a staging folder merge stays unset, which removes the whole button row, including
    // the button that opens the folder.
    if (DeliveryStore::stagingFolderURL(task))
        shown.merge = mergeControls(store.mergeState(task.id), store.canMergeStagedPDFs(task), task.documents.size());
    shown.mergeOutcome = mergeOutcomeLine(store.mergeState(task.id), task.status);
    shown.summons = summonsRows(task, CalendarAccountName::of(store.calendarAccountServerURL()));
    shown.summonsHeader = summonsHeader(task, store.canWriteHearingCalendar(task));
    if (!beginShowing(m_shown, shown, 11))
        return;
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    // Spacings taken from scale are read once during this build, whereas the labels and small
    // buttons receive the metrics source itself.
    const ResponsiveLayoutMetrics &scale = metrics.metrics();

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(scale.s(11));
    auto *icon = new SymbolIcon(shown.row.symbol, shown.row.tint, scale.t(20));
    icon->setObjectName(QStringLiteral("pipelineStateIcon"));
    statusRow->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(scale.s(3));
    auto *title = new AppLabel(metrics, shown.row.title, AppFontStyle::scaled(14, AppFontWeight::semibold),
                               AppPalette::textPrimary);
    title->setObjectName(QStringLiteral("pipelineStateTitle"));
    auto *detail = new AppLabel(metrics, shown.row.detail, AppFontStyle::scaled(12), AppPalette::textSecondary);
    detail->setObjectName(QStringLiteral("pipelineStateDetail"));
    detail->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(detail);
    // The stretch gives the texts all spare width, so long details wrap there and the spinner, if
    // present, sits at the right edge.
    statusRow->addLayout(texts, 1);
    if (shown.row.showsSpinner)
        statusRow->addWidget(smallSpinner(metrics), 0, Qt::AlignVCenter);
    m_layout->addLayout(statusRow);

    if (shown.merge) {
        auto *mergeRow = new QHBoxLayout;
        mergeRow->setSpacing(scale.s(8));
        const AppFontStyle font = AppFontStyle::scaled(12, AppFontWeight::semibold);
        QPushButton *merge = smallBorderedButton(metrics, shown.merge->mergeTitle, font, QStringLiteral("doc.on.doc"));
        merge->setObjectName(QStringLiteral("mergeStagedPDFs"));
        merge->setEnabled(shown.merge->mergeEnabled);
        merge->setToolTip(shown.merge->mergeHelp);
        // The view is the receiver and gets no task id from here; the same holds for the other
        // buttons in this section.
        connect(merge, &QPushButton::clicked, &m_view, &DeliveryDetailView::mergeStagedPDFs);
        QPushButton *folder = smallBorderedButton(metrics, QStringLiteral("打开暂存文件夹"), font, QStringLiteral("folder"));
        folder->setObjectName(QStringLiteral("openStagingFolder"));
        folder->setToolTip(QStringLiteral("在文件管理器中查看本事项已校验的暂存 PDF 和合并副本"));
        connect(folder, &QPushButton::clicked, &m_view, &DeliveryDetailView::openStagingFolder);
        mergeRow->addWidget(merge);
        mergeRow->addWidget(folder);
        mergeRow->addStretch(1);
        m_layout->addLayout(mergeRow);
    }
    if (shown.mergeOutcome) {
        // The tint is passed twice, for symbol and text, so a failed merge is negative-coloured
        // throughout.
        QWidget *line = symbolTextRow(metrics, shown.mergeOutcome->symbol, shown.mergeOutcome->tint,
                                      shown.mergeOutcome->text, AppFontStyle::scaled(11), shown.mergeOutcome->tint, 4);
        line->setObjectName(QStringLiteral("mergeOutcome"));
        m_layout->addWidget(line);
    }
    // The calendar buttons live in this block's header, so a task without summons rows shows
    // neither of them.
    if (!shown.summons.isEmpty())
        addSummonsBlock(shown);
}

// Expects at least one summons row; with none it would still add the divider and the heading.
void DownloadStatusSection::addSummonsBlock(const Shown &shown)
{
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    const ResponsiveLayoutMetrics &scale = metrics.metrics();
    m_layout->addWidget(new Divider(Qt::Horizontal, 1.0));
    auto *block = new QVBoxLayout;
    block->setSpacing(scale.s(9));

    auto *header = new QHBoxLayout;
    header->setSpacing(scale.s(8));
    // Two above the scaled size of the 13-point heading, the same rule symbolTextRow applies to
    // its icon.
    header->addWidget(new SymbolIcon(QStringLiteral("calendar.badge.clock"), AppPalette::informational, scale.t(13) + 2));
    header->addWidget(new AppLabel(metrics, QStringLiteral("传票与开庭日历"), AppFontStyle::scaled(13, AppFontWeight::semibold),
                                   AppPalette::textPrimary));
    header->addStretch(1);
    const AppFontStyle buttonFont = AppFontStyle::scaled(11, AppFontWeight::semibold);
    // The two flags are independent, so the header can carry both buttons, one or none. The
    // stretch before them keeps them at the right.
    if (shown.summonsHeader.showsOpenCalendar) {
        QPushButton *open = smallBorderedButton(metrics, QStringLiteral("打开日历"), buttonFont);
        open->setObjectName(QStringLiteral("openCalendarApplication"));
        connect(open, &QPushButton::clicked, &m_view, &DeliveryDetailView::openCalendarApplication);
        header->addWidget(open);
    }
    if (shown.summonsHeader.showsRetry) {
        QPushButton *retry = smallBorderedButton(metrics, shown.summonsHeader.retryTitle, buttonFont);
        retry->setObjectName(QStringLiteral("retryHearingCalendar"));
        connect(retry, &QPushButton::clicked, &m_view, &DeliveryDetailView::retryHearingCalendar);
        header->addWidget(retry);
    }
    block->addLayout(header);

    for (const SummonsRow &summons : shown.summons) {
        auto *row = new QHBoxLayout;
        row->setSpacing(scale.s(8));
        auto *icon = new SymbolIcon(summons.symbol, summons.tint, scale.t(12) + 2);
        // A fixed column width makes the texts of all rows start at the same position, even when
        // their symbols differ in width.
        icon->setFixedWidth(scale.s(16));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(scale.s(3));
        texts->addWidget(new AppLabel(metrics, summons.title, AppFontStyle::scaled(12, AppFontWeight::semibold),
                                      AppPalette::textPrimary));
        auto *detail = new AppLabel(metrics, summons.detail, AppFontStyle::scaled(11), AppPalette::textSecondary);
        detail->setWordWrap(true);
        // Caps a wrapped detail at three lines, so one long summons cannot push the others far
        // down.
        detail->setMaximumLineCount(3);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        block->addLayout(row);
    }
    // The block's widgets were created without a parent. Adding the finished layout here hands
    // them to the widget that m_layout is installed on, which then owns them.
    m_layout->addLayout(block);
}
