/*
 * Shows the task's processing note followed by one block for each of its documents. present()
 * takes both into a Shown value, lets beginShowing compare it with the last one, and builds from
 * that value. The section offers no actions and changes nothing in the task.
 */
#include "ui/inbox/ProcessingTrailSection.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/WrappingText.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailWidgets.h"
#include "ui/inbox/SummonsSectionContent.h"

#include <QVBoxLayout>

void ProcessingTrailSection::present()
{
    const DeliveryTask &task = m_view.task();
    // processingTrailNote() replaces an empty note with a fixed sentence, so the label below has
    // text even for a task not yet processed. The documents are part of the value so that a change
    // in them alone also counts.
    const Shown shown {processingTrailNote(task), task.documents};
    if (!beginShowing(m_shown, shown, 10))
        return;
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    const ResponsiveLayoutMetrics &scale = metrics.metrics();
    auto *note = new AppLabel(metrics, shown.note, AppFontStyle::scaled(14), AppPalette::textSecondary);
    note->setObjectName(QStringLiteral("auditNote"));
    note->setWordWrap(true);
    m_layout->addWidget(note);
    // Each document gets its own widget, keeping name and path closer together than the section's
    // rows. Without documents the note stands alone.
    for (const DeliveryDocument &document : shown.documents) {
        auto *row = new QWidget;
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(0, scale.s(4), 0, 0);
        column->setSpacing(scale.s(4));
        column->addWidget(symbolTextRow(metrics, QStringLiteral("doc.richtext"), AppPalette::textPrimary, document.name,
                                        AppFontStyle::scaled(14, AppFontWeight::medium), AppPalette::textPrimary, 4));
        // A document without a local path shows just its name, with no empty line in place of the
        // path.
        if (document.localPath) {
            column->addWidget(new WrappingText(metrics, *document.localPath,
                                               AppFontStyle::scaled(11, AppFontWeight::regular, AppFontDesign::monospaced),
                                               AppPalette::textSecondary));
        }
        m_layout->addWidget(row);
    }
}
