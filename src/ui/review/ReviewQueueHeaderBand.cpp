/*
 * Paints the fixed strip of column titles over the review rows. It takes its column positions from
 * ReviewQueueLayout::columnSpans, which the row delegate also calls, so titles and cells line up
 * as long as both use the same width. That width arrives through setRowWidth; until then the
 * band's own width is used.
 */
#include "ui/review/ReviewQueueHeaderBand.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/review/ReviewQueueLayout.h"

#include <QPainter>

ReviewQueueHeaderBand::ReviewQueueHeaderBand(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
{
    setObjectName(QStringLiteral("reviewTableHeader"));
    followStyle(this, metrics, [this] {
        setFixedHeight(m_metrics.metrics().s(42));
        update();
    });
}

void ReviewQueueHeaderBand::setRowWidth(int width)
{
    if (m_rowWidth == width)
        return;
    m_rowWidth = width;
    update();
}

void ReviewQueueHeaderBand::paintEvent(QPaintEvent *)
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::canvas, 0.72));
    painter.setFont(AppFonts::font(metrics.t(14), AppFontWeight::semibold));
    painter.setPen(AppPalette::color(AppPalette::textSecondary));
    // The initial -1 means no row width was given yet. A row width larger than the band, as when
    // the band has just shrunk, is cut to the band so the last title is not laid out past its
    // edge.
    const int width = m_rowWidth > 0 ? qMin(m_rowWidth, this->width()) : this->width();
    const auto spans = ReviewQueueLayout::columnSpans(metrics, width);
    const std::array<std::pair<QString, Qt::Alignment>, 5> titles {{
        {QStringLiteral("状态"), Qt::AlignLeft},
        {QStringLiteral("案件"), Qt::AlignLeft},
        {QStringLiteral("停止原因"), Qt::AlignLeft},
        {QStringLiteral("接收时间"), Qt::AlignRight},
        {QStringLiteral("操作"), Qt::AlignHCenter},
    }};
    for (int column = 0; column < 5; ++column)
        painter.drawText(QRect(spans[column].x, 0, spans[column].width, height()),
                         titles[column].second | Qt::AlignVCenter, titles[column].first);
}
