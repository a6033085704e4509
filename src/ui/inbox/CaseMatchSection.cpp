/*
 * Builds the widgets that show a task's matched folder, or the reason there is none, followed by a
 * note on the matching. present() takes the task from the view, compares a snapshot of it with the
 * one last shown and rebuilds the content only if beginShowing() says so. matchedBlock() builds
 * the part for a matched task, including the list of earlier folders. The disclosure's state lives
 * in the section, not in the button, so it survives the button being built anew.
 */
#include "ui/inbox/CaseMatchSection.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/SymbolIcons.h"
#include "ui/design/WrappingText.h"
#include "ui/inbox/CaseMatchSectionContent.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

void CaseMatchSection::present()
{
    const DeliveryTask &task = m_view.task();
    // Another task starts with its history folded. This has to come before the snapshot is taken,
    // which records the flag.
    if (m_shown && m_shown->taskID != task.id)
        m_historyExpanded = false;
    // The snapshot holds the task fields that the code below and its helpers read. A newly
    // displayed field has to be added here too, or a change to it alone would not alter the
    // snapshot. The expanded flag is included so that a toggle counts as a change while the task
    // stays the same.
    const Shown shown {task.id,        task.status,      task.matchedCasePath,        task.matchBasis,
                       task.reviewReason, task.archiveDirectoryRecords, m_historyExpanded};
    if (!beginShowing(m_shown, shown, 9))
        return;
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    const ResponsiveLayoutMetrics &scale = metrics.metrics();

    if (task.matchedCasePath) {
        m_layout->addWidget(matchedBlock(task));
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(scale.s(8));
        // The symbol is drawn 2 px larger than the scaled text size, so 16 px for a t(14) of 14,
        // and stays level with the first line when the reason wraps.
        row->addWidget(new SymbolIcon(QStringLiteral("hand.raised.fill"), AppPalette::brand, scale.t(14) + 2), 0,
                       Qt::AlignTop);
        auto *reason = new AppLabel(metrics, unmatchedReason(task), AppFontStyle::scaled(14), AppPalette::textPrimary);
        reason->setObjectName(QStringLiteral("unmatchedReason"));
        reason->setWordWrap(true);
        row->addWidget(reason, 1);
        m_layout->addLayout(row);
    }
    // The note follows in both cases; its wording depends on the basis, not on whether a folder is
    // matched.
    auto *note = new AppLabel(metrics, caseMatchNote(task.matchBasis), AppFontStyle::scaled(12), AppPalette::textSecondary);
    note->setWordWrap(true);
    m_layout->addWidget(note);
}

// Needs a task with a matchedCasePath, which is dereferenced without a check; present() tests it
// before calling. The returned block is not yet in a layout, so the caller adds it.
QWidget *CaseMatchSection::matchedBlock(const DeliveryTask &task)
{
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    const ResponsiveLayoutMetrics &scale = metrics.metrics();
    const auto [block, column] = newBlock(8);

    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(scale.s(8));
    pathRow->addWidget(new SymbolIcon(QStringLiteral("checkmark.circle.fill"), AppPalette::positive, scale.t(12) + 2), 0,
                       Qt::AlignTop);
    auto *path = new WrappingText(metrics, *task.matchedCasePath,
                                  AppFontStyle::scaled(12, AppFontWeight::regular, AppFontDesign::monospaced),
                                  AppPalette::textPrimary);
    path->setObjectName(QStringLiteral("matchedCasePath"));
    pathRow->addWidget(path, 1);
    column->addLayout(pathRow);

    auto *basisRow = new QHBoxLayout;
    basisRow->setSpacing(scale.s(10));
    if (const std::optional<QString> label = caseMatchBasisLabel(task.matchBasis))
        basisRow->addWidget(symbolTextRow(metrics, QStringLiteral("link.badge.plus"), AppPalette::informational, *label,
                                          AppFontStyle::scaled(12, AppFontWeight::semibold), AppPalette::informational, 4));
    // The stretch holds the button at the right edge, even when there is no basis label on the
    // left.
    basisRow->addStretch(1);
    if (showsOpenArchiveFolderButton(task)) {
        QPushButton *open = smallBorderedButton(metrics, QStringLiteral("查看归档目录"),
                                                AppFontStyle::scaled(12, AppFontWeight::semibold), QStringLiteral("folder"));
        open->setObjectName(QStringLiteral("openArchiveDirectory"));
        open->setToolTip(QStringLiteral("在文件管理器中打开当前归档目录，用于核对归档位置并快速找到案件文件夹"));
        // The view does the opening. The connection ends with the button, so rebuilding the
        // section does not leave a second one behind.
        connect(open, &QPushButton::clicked, &m_view, &DeliveryDetailView::openArchiveDirectory);
        basisRow->addWidget(open);
    }
    column->addLayout(basisRow);

    const QList<CaseArchiveDirectoryRecord> earlier = earlierArchiveFolders(task);
    // The disclosure appears only when there is something to unfold; for a task that is not
    // completed the list is empty.
    if (!earlier.isEmpty()) {
        auto *disclosure = new QToolButton;
        disclosure->setObjectName(QStringLiteral("earlierArchiveFolders"));
        disclosure->setAutoRaise(true);
        disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        disclosure->setText(earlierArchiveFoldersLabel(earlier.size()));
        disclosure->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("clock.arrow.circlepath"), AppPalette::informational,
                                                      scale.t(12) + 2, disclosure->devicePixelRatioF())));
        disclosure->setFont(AppFonts::font(AppFontStyle::scaled(12, AppFontWeight::semibold), scale));
        QPalette palette = disclosure->palette();
        palette.setColor(QPalette::ButtonText, AppPalette::color(AppPalette::informational));
        disclosure->setPalette(palette);
        disclosure->setCheckable(true);
        // Set before the signal is connected, so restoring the state does not emit a toggle to the
        // handler and queue another rebuild.
        disclosure->setChecked(m_historyExpanded);
        connect(disclosure, &QToolButton::toggled, this, [this](bool expanded) {
            m_historyExpanded = expanded;
            // Queued because present() may replace the content this button belongs to, which must
            // not happen while the button is still emitting its signal. With the section as the
            // context, the call is dropped if the section is destroyed first.
            QMetaObject::invokeMethod(this, &CaseMatchSection::present, Qt::QueuedConnection);
        });
        column->addWidget(disclosure, 0, Qt::AlignLeft);
        // The entries are created only while unfolded. Folding builds the block again without them
        // instead of hiding them.
        if (m_historyExpanded) {
            auto *entries = new QVBoxLayout;
            entries->setSpacing(scale.s(7));
            entries->setContentsMargins(0, scale.s(6), 0, 0);
            for (const CaseArchiveDirectoryRecord &record : earlier) {
                auto *entry = new QVBoxLayout;
                entry->setSpacing(2);
                // Each entry puts the selectable folder path above a line with its document count.
                auto *folder = new WrappingText(metrics, record.directoryPath,
                                                AppFontStyle::scaled(11, AppFontWeight::regular, AppFontDesign::monospaced),
                                                AppPalette::textSecondary);
                entry->addWidget(folder);
                entry->addWidget(new AppLabel(metrics, earlierArchiveFolderDetail(record), AppFontStyle::scaled(10),
                                              AppPalette::caution));
                entries->addLayout(entry);
            }
            column->addLayout(entries);
        }
    }
    return block;
}
