/*
 * Shows a prepared scan content in a symbol card with a progress bar added to its text column. The
 * constructor sets what stays fixed, setContent() replaces everything that varies, and
 * applyStyle() keeps the bar's height in step with the layout scale.
 */
#include "ArchivedSummonsScanCard.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolTile.h"

#include <QProgressBar>
#include <QVBoxLayout>

ArchivedSummonsScanCard::ArchivedSummonsScanCard(const LayoutMetricsSource &metrics, QWidget *parent)
    // The trailing spacer of at least 8×s.
    : SymbolTileCard(metrics, {.symbolSize = 14, .titleSize = 12, .verticalPadding = 10, .trailingSpace = 8,
                               .textSpacing = 3},
                     parent)
    , m_metrics(metrics)
    , m_progress(new QProgressBar)
{
    setObjectName(QStringLiteral("archivedSummonsScanCard"));
    title()->setObjectName(QStringLiteral("archivedSummonsScanTitle"));
    detail()->setObjectName(QStringLiteral("archivedSummonsScanDetail"));
    m_progress->setObjectName(QStringLiteral("archivedSummonsScanProgress"));
    title()->setMaximumLineCount(1);
    m_progress->setTextVisible(false);
    // Index 1 puts the bar below the title and above the detail line.
    textColumn()->insertWidget(1, m_progress);
    setOutline(AppPalette::informational, 0.35);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void ArchivedSummonsScanCard::applyStyle()
{
    m_progress->setFixedHeight(m_metrics.metrics().s(6));
}

void ArchivedSummonsScanCard::setContent(const ArchivedSummonsScanCardContent &content)
{
    setOutline(content.tint, 0.35);
    tile()->setSymbol(content.symbol, content.tint);
    title()->setText(content.title);
    // The title is held to one line, so the tooltip carries the full text.
    title()->setToolTip(content.title);
    m_progress->setVisible(content.showsProgress);
    // The range is set before the value because QProgressBar ignores a value outside its current
    // range. A total of 0 would turn the bar into a busy indicator.
    m_progress->setRange(0, content.progressTotal);
    // Capped for the same reason: 7 of 5 shows as 5, a full bar.
    m_progress->setValue(qMin(content.progressValue, content.progressTotal));
    // The count line under the bar is smaller than a message.
    detail()->setFontSpec(AppFontStyle::scaled(content.showsProgress ? 10 : 11));
    detail()->setMaximumLineCount(content.showsProgress ? 1 : 2);
    detail()->setWordWrap(!content.showsProgress);
    detail()->setText(content.detail);
    detail()->setToolTip(content.detail);
}
