/*
 * Lays out and paints the head of the sidebar. Two labels stand in a column beside m_tile, an
 * empty widget that only reserves space: paintEvent reads its geometry and draws the tile there.
 * The constructor hands applyStyle to followStyle, and applyStyle takes the tile size, spacing and
 * margins from the shared metrics, then asks for a repaint.
 */
#include "app/SidebarBrand.h"

#include "app/ApplicationIcon.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/services/AppVersionInfo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

SidebarBrand::SidebarBrand(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_tile(new QWidget),
      m_name(new AppLabel(metrics, QStringLiteral("泰萨伦"), AppFontStyle::scaled(16, AppFontWeight::semibold),
                          AppPalette::textPrimary)),
      m_version(new AppLabel(metrics,
                             AppVersionInfo::displayVersion() + QStringLiteral(" · ") + AppVersionInfo::editionCaption(),
                             AppFontStyle::scaled(10, AppFontWeight::medium), AppPalette::textTertiary)),
      m_row(new QHBoxLayout(this)), m_names(new QVBoxLayout)
{
    m_version->setObjectName(QStringLiteral("sidebarVersionLine"));
    m_names->addWidget(m_name);
    m_names->addWidget(m_version);
    // The tile keeps its own width; the stretch of 1 gives the names the rest of the row.
    m_row->addWidget(m_tile, 0, Qt::AlignVCenter);
    m_row->addLayout(m_names, 1);
    followStyle(this, metrics, [this] { applyStyle(); });
}

QString SidebarBrand::versionLine() const
{
    return m_version->text();
}

void SidebarBrand::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_tile->setFixedSize(metrics.s(40), metrics.s(40));
    m_row->setSpacing(metrics.s(11));
    m_row->setContentsMargins(metrics.s(18), metrics.s(22), metrics.s(18), metrics.s(30));
    m_names->setSpacing(metrics.s(2));
    update();
}

void SidebarBrand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF tile = m_tile->geometry();
    // Painted back to front: shadow, panel, icon. The shadow's alpha is 0.07 * 255 = 17.85,
    // rounded to 18.
    paintRoundedShadow(painter, tile, 9, QColor(0, 0, 0, qRound(0.07 * 255)), 5, 2);
    paintRoundedPanel(painter, tile, 9, AppPalette::color(AppPalette::surface), AppPalette::color(AppPalette::border, 0.8));
    painter.drawPixmap(tile.topLeft(), applicationIconPixmap(m_tile->width(), devicePixelRatioF()));
}
