#include "ui/design/StatusBadge.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>

StatusBadge::StatusBadge(const LayoutMetricsSource &metrics, DeliveryTaskStatus status, std::optional<QString> title,
                         QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_content(statusBadgeContent(status, title)),
      m_symbol(new SymbolIcon), m_label(new AppLabel(metrics, {}, AppFontStyle::scaled(11, AppFontWeight::semibold)))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void StatusBadge::setStatus(DeliveryTaskStatus status, std::optional<QString> title)
{
    setContent(statusBadgeContent(status, title));
}

void StatusBadge::setContent(const StatusBadgeContent &content)
{
    m_content = content;
    applyStyle();
}

QString StatusBadge::text() const
{
    return m_label->text();
}

void StatusBadge::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const StatusBadgeContent &content = m_content;
    m_label->setText(content.text);
    m_label->setColorToken(content.tint);
    m_symbol->setSymbolName(content.symbol);
    m_symbol->setTint(content.tint);
    m_symbol->setPixelSize(metrics.t(11));
    layout()->setSpacing(metrics.s(4));
    layout()->setContentsMargins(metrics.s(8), metrics.s(5), metrics.s(8), metrics.s(5));
    update();
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AppPalette::Token tint = m_content.tint;
    paintRoundedPanel(painter, rect(), 6, AppPalette::color(tint, 0.08), AppPalette::color(tint, 0.16));
}
