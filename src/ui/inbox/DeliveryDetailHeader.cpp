/*
 * Shows the case number and court beside a status badge that changes place with the width.
 * present() fills the three parts and resizeEvent() reacts to the pane; both end in placeBadge(),
 * which moves the one badge between the outer row and the title column. The margins and spacing it
 * adds up are those applyStyle() has set on the row.
 */
#include "ui/inbox/DeliveryDetailHeader.h"

#include "ui/design/AppLabel.h"
#include "ui/design/DeliveryTaskLabels.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/StatusBadgeContent.h"
#include "ui/inbox/DeliveryDetailContent.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

DeliveryDetailHeader::DeliveryDetailHeader(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_row(new QHBoxLayout(this))
    , m_titles(new QVBoxLayout)
    , m_caseNumber(new AppLabel(metrics, {}, AppFontStyle::scaled(20, AppFontWeight::bold), AppPalette::textPrimary))
    , m_court(new AppLabel(metrics, {}, AppFontStyle::scaled(13), AppPalette::textSecondary))
    , m_badge(new StatusBadge(metrics, DeliveryTaskStatus::pendingReview))
{
    m_caseNumber->setObjectName(QStringLiteral("detailCaseNumber"));
    // Lets the user select the case number and copy it.
    m_caseNumber->setSelectable(true);
    m_court->setObjectName(QStringLiteral("detailCourt"));
    m_badge->setObjectName(QStringLiteral("detailStatusBadge"));
    m_titles->addWidget(m_caseNumber);
    m_titles->addWidget(m_court);
    // The titles take the spare width, which keeps the badge at the right edge while it is in the
    // row.
    m_row->addLayout(m_titles, 1);
    m_row->addWidget(m_badge, 0, Qt::AlignTop);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void DeliveryDetailHeader::present(const DeliveryTask &task, const CourtDownloadState &download)
{
    m_caseNumber->setText(DeliveryTaskLabels::caseNumber(task));
    m_court->setText(DeliveryTaskLabels::courtName(task));
    m_badge->setContent(taskBadgeContent(task, download));
    // Runs last because the new number and badge content change the width needed, even when the
    // pane keeps its size.
    placeBadge();
}

void DeliveryDetailHeader::resizeEvent(QResizeEvent *)
{
    placeBadge();
}

// The badge stands beside the case number while both fit; in a narrow pane it goes under the court, so the
// number is never cut.
void DeliveryDetailHeader::placeBadge()
{
    const QMargins margins = m_row->contentsMargins();
    // A number 180 px wide, a spacing of 14, a badge of 70 and margins of 18 on both sides need
    // 300 px: at a width of 300 the badge stays beside, at 299 it goes below. The number is
    // measured from its font and text, so the result does not depend on where the badge is now.
    const int beside = QFontMetrics(m_caseNumber->font()).horizontalAdvance(m_caseNumber->text()) + m_row->spacing()
                       + m_badge->sizeHint().width() + margins.left() + margins.right();
    const bool below = beside > width();
    // indexOf() is -1 while the badge is in the row, so this compares the wanted place with the
    // current one. Returning when they agree avoids relaying the header on each resize step.
    if (below == (m_titles->indexOf(m_badge) >= 0))
        return;
    // Adding the badge to one layout takes it out of the other, as both belong to the same parent
    // widget; it needs no explicit removal.
    if (below)
        m_titles->addWidget(m_badge, 0, Qt::AlignLeft);
    else
        m_row->addWidget(m_badge, 0, Qt::AlignTop);
}

void DeliveryDetailHeader::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const int padding = metrics.s(18);
    m_row->setContentsMargins(padding, padding, padding, padding);
    m_row->setSpacing(metrics.s(14));
    m_titles->setSpacing(metrics.s(5));
}
