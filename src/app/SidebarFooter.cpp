/*
 * Shows a fixed two-line notice beside a symbol, on a rounded panel that the widget paints itself.
 * applyStyle sets the layout's margins and panelRect gives the painted area; both start from the
 * same outer margins, so a change to one needs the same change in the other. The child widgets
 * draw over what paintEvent puts down.
 */
#include "app/SidebarFooter.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

SidebarFooter::SidebarFooter(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics),
      m_symbol(new SymbolIcon(QStringLiteral("lock.shield.fill"), AppPalette::positive)),
      m_row(new QHBoxLayout(this)), m_texts(new QVBoxLayout)
{
    m_texts->addWidget(new AppLabel(metrics, QStringLiteral("完全本地"),
                                    AppFontStyle::scaled(11, AppFontWeight::semibold), AppPalette::textPrimary));
    m_texts->addWidget(new AppLabel(metrics, QStringLiteral("敏感数据不外发"), AppFontStyle::scaled(10),
                                    AppPalette::textTertiary));
    m_row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_row->addLayout(m_texts);
    // Takes up the spare width, so that symbol and texts stay together at the left.
    m_row->addStretch(1);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void SidebarFooter::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_symbol->setFixedSize(metrics.s(25), metrics.s(25));
    m_symbol->setPixelSize(metrics.t(12));
    m_row->setSpacing(metrics.s(9));
    m_texts->setSpacing(metrics.s(2));
    // The panel's own padding, inside the sidebar's margins around it.
    const int inner = metrics.s(10);
    // There is no outer margin at the top. If s() returns its argument, this gives 22, 10, 22, 24
    // and panelRect takes off 12, 0, 12, 14, which leaves 10 inside the panel on each side.
    m_row->setContentsMargins(metrics.s(12) + inner, inner, metrics.s(12) + inner, metrics.s(14) + inner);
    update();
}

QRect SidebarFooter::panelRect() const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    return rect().adjusted(metrics.s(12), 0, -metrics.s(12), -metrics.s(14));
}

void SidebarFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRoundedPanel(painter, panelRect(), 8, AppPalette::color(AppPalette::sidebarPanel, 0.72),
                      AppPalette::color(AppPalette::border, 0.54));
    // Painted second, or the panel would cover the tint behind the symbol.
    paintRoundedPanel(painter, m_symbol->geometry(), 6, AppPalette::color(AppPalette::positive, 0.08));
}
