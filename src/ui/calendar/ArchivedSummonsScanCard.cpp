#include "ArchivedSummonsScanCard.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolTile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

ArchivedSummonsScanCard::ArchivedSummonsScanCard(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_tile(new SymbolTile(metrics, 30, 14, {}, AppPalette::positive, {.radius = 6, .fillOpacity = 0.09}))
    , m_title(new AppLabel(metrics, {}, AppFontStyle::scaled(12, AppFontWeight::semibold)))
    , m_progress(new QProgressBar)
    , m_detail(new AppLabel(metrics, {}, AppFontStyle::scaled(11), AppPalette::textSecondary))
{
    setObjectName(QStringLiteral("archivedSummonsScanCard"));
    m_title->setObjectName(QStringLiteral("archivedSummonsScanTitle"));
    m_detail->setObjectName(QStringLiteral("archivedSummonsScanDetail"));
    m_progress->setObjectName(QStringLiteral("archivedSummonsScanProgress"));
    m_title->setMaximumLineCount(1);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_progress->setTextVisible(false);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_progress);
    texts->addWidget(m_detail);

    auto *row = new QHBoxLayout(this);
    row->addWidget(m_tile);
    row->addLayout(texts, 1);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void ArchivedSummonsScanCard::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setSpacing(metrics.s(12));
    // The trailing spacer of at least 8×s.
    row->setContentsMargins(metrics.s(15), metrics.s(10), metrics.s(15) + metrics.s(8), metrics.s(10));
    static_cast<QVBoxLayout *>(row->itemAt(1)->layout())->setSpacing(metrics.s(3));
    m_progress->setFixedHeight(metrics.s(6));
    update();
}

void ArchivedSummonsScanCard::setContent(const ArchivedSummonsScanCardContent &content)
{
    m_tint = content.tint;
    m_showsProgress = content.showsProgress;
    m_tile->setSymbol(content.symbol, content.tint);
    m_title->setText(content.title);
    m_title->setToolTip(content.title);
    m_progress->setVisible(content.showsProgress);
    m_progress->setRange(0, content.progressTotal);
    m_progress->setValue(qMin(content.progressValue, content.progressTotal));
    // The count line under the bar is smaller than a message.
    m_detail->setFontSpec(AppFontStyle::scaled(content.showsProgress ? 10 : 11));
    m_detail->setMaximumLineCount(content.showsProgress ? 1 : 2);
    m_detail->setWordWrap(!content.showsProgress);
    m_detail->setText(content.detail);
    m_detail->setToolTip(content.detail);
    update();
}

void ArchivedSummonsScanCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::surface), AppPalette::color(m_tint, 0.35));
}
