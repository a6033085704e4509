/*
 * Draws a sidebar row by hand on top of QAbstractButton, which supplies the click and keyboard
 * handling. The setters store the selection and the badge count and ask for a repaint; paintEvent
 * turns that state into colours and text through sidebarRowLook and sidebarBadgeLook. The row is
 * filled from both ends: the symbol from the left, the badge from the right, and the title gets
 * what is left between them.
 */
#include "app/SidebarItem.h"

#include "app/SidebarBadge.h"
#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QFontMetrics>
#include <QPainter>

SidebarItem::SidebarItem(const LayoutMetricsSource &metrics, AppSection section, QWidget *parent)
    : QAbstractButton(parent), m_metrics(metrics), m_section(section)
{
    setObjectName(QStringLiteral("sidebarItem-") + rawValue(section));
    setText(appSectionTitle(section));
    setAccessibleName(appSectionTitle(section));
    setCursor(Qt::PointingHandCursor);
    // The row takes focus by Tab but not by a click.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The fixed height must match the s(46) of both size hints; updateGeometry makes the parent
    // layout read them again after a change of scale.
    followStyle(this, metrics, [this] {
        setFixedHeight(m_metrics.metrics().s(46));
        updateGeometry();
        update();
    });
}

void SidebarItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void SidebarItem::setBadgeCount(std::optional<int> count)
{
    // No count and a count of 0 compare as different here; whether a badge shows is for
    // sidebarBadgeLook to decide.
    if (count == m_badgeCount)
        return;
    m_badgeCount = count;
    update();
}

QString SidebarItem::badgeText() const
{
    // Asks the same function as paintEvent, so the text reported matches the text drawn.
    return sidebarBadgeLook(m_section, m_badgeCount).text;
}

QSize SidebarItem::sizeHint() const
{
    return {m_metrics.metrics().s(180), m_metrics.metrics().s(46)};
}

QSize SidebarItem::minimumSizeHint() const
{
    // A minimum width of 0 lets the row shrink; the title is then elided.
    return {0, m_metrics.metrics().s(46)};
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const SidebarRowLook look = sidebarRowLook(m_selected);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.fill)
        paintRoundedPanel(painter, rect(), 8, AppPalette::color(*look.fill));

    // x is the left edge of the free space. If s() and t() return their argument, the symbol is
    // drawn at 12 + (20 - 15) / 2 = 14 and the title starts at 12 + 20 + 12 = 44.
    int x = metrics.s(12);
    const int symbolColumn = metrics.s(20);
    const int symbolSize = metrics.t(15);
    const QPixmap symbol = SymbolIcons::pixmap(appSectionSystemImage(m_section), look.symbolColor, symbolSize,
                                               devicePixelRatioF());
    painter.drawPixmap(x + (symbolColumn - symbolSize) / 2, (height() - symbolSize) / 2, symbol);
    x += symbolColumn + metrics.s(12);

    int right = width() - metrics.s(12);
    const SidebarBadgeLook badge = sidebarBadgeLook(m_section, m_badgeCount);
    if (badge.visible) {
        const QFont badgeFont = AppFonts::font(AppFontStyle::scaled(11, AppFontWeight::semibold), metrics);
        const QFontMetrics badgeMetrics(badgeFont);
        const int badgeWidth = badgeMetrics.horizontalAdvance(badge.text) + 2 * metrics.s(7);
        const int badgeHeight = badgeMetrics.height() + 2 * metrics.s(3);
        const QRect badgeRect(right - badgeWidth, (height() - badgeHeight) / 2, badgeWidth, badgeHeight);
        paintRoundedPanel(painter, badgeRect, 5, AppPalette::color(badge.fill, badge.fillOpacity));
        painter.setFont(badgeFont);
        painter.setPen(AppPalette::color(badge.textColor));
        painter.drawText(badgeRect, Qt::AlignCenter, badge.text);
        // The title now ends before the badge, with a gap between them.
        right = badgeRect.left() - metrics.s(8);
    }

    const QFont titleFont = AppFonts::font(AppFontStyle::scaled(14, look.titleWeight), metrics);
    painter.setFont(titleFont);
    painter.setPen(AppPalette::color(look.titleColor));
    // In a narrow row the badge can reach past x; qMax keeps the width from going negative.
    const QString title = QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, qMax(0, right - x));
    painter.drawText(QRect(x, 0, qMax(0, right - x), height()), Qt::AlignLeft | Qt::AlignVCenter, title);
}
