/*
 * Builds the column of section rows and maps each section to its row in m_items. Clicks are passed
 * on as sectionClicked without changing the selection, which moves when the owner calls
 * setSelection. Badge counts arrive the same way, from outside. The rows show their own selected
 * state, while the background and the accent bar beside the selected row are painted here, so both
 * need updating together.
 */
#include "app/Sidebar.h"

#include "app/SidebarBadge.h"
#include "app/SidebarBrand.h"
#include "app/SidebarFooter.h"
#include "app/SidebarGroup.h"
#include "app/SidebarItem.h"
#include "ui/design/AppPalette.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QPainter>
#include <QVBoxLayout>

Sidebar::Sidebar(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_brand(new SidebarBrand(metrics)), m_column(new QVBoxLayout(this)),
      m_settingsRow(new QWidget)
{
    setObjectName(QStringLiteral("sidebar"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_brand);
    for (const AppSectionGroup group : {AppSectionGroup::handling, AppSectionGroup::files}) {
        auto *groupWidget = new SidebarGroup(metrics, group);
        // The group creates its rows; they are registered here so that selection, badges and
        // clicks reach them in the same way as the separate settings row.
        for (SidebarItem *item : groupWidget->items())
            m_items.insert(item->section(), item);
        m_column->addWidget(groupWidget);
    }
    m_column->addStretch(1);

    auto *settingsLayout = new QVBoxLayout(m_settingsRow);
    auto *settings = new SidebarItem(metrics, AppSection::settings);
    m_items.insert(AppSection::settings, settings);
    settingsLayout->addWidget(settings);
    m_column->addWidget(m_settingsRow);
    m_column->addWidget(new SidebarFooter(metrics));

    // Runs after the settings row is added, so that it is connected too. Each handler captures its
    // section by value.
    for (SidebarItem *item : std::as_const(m_items)) {
        connect(item, &SidebarItem::clicked, this, [this, section = item->section()] {
            Q_EMIT sectionClicked(section);
        });
    }
    m_items.value(m_selection)->setSelected(true);
    followStyle(this, metrics, [this] { applyStyle(); });
}

// Sets every size that depends on the metrics, and can run repeatedly because it replaces values
// and adds nothing.
void Sidebar::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    setFixedWidth(metrics.sidebarWidth);
    m_settingsRow->layout()->setContentsMargins(metrics.s(12), 0, metrics.s(12), metrics.s(8));
    // The flexible space above the settings item never shrinks below 20×s.
    m_settingsRow->setContentsMargins(0, metrics.s(20), 0, 0);
    update();
}

// Visits all the rows, so the previous one is deselected without being remembered. The repaint
// moves the bar, which belongs to this widget and not to the rows.
void Sidebar::setSelection(AppSection section)
{
    m_selection = section;
    for (SidebarItem *item : std::as_const(m_items))
        item->setSelected(item->section() == section);
    update();
}

// The section must have a row, because the lookup result is used without a null check. No count
// and a count of 0 are passed on as different values.
void Sidebar::setBadgeCount(AppSection section, std::optional<int> count)
{
    m_items.value(section)->setBadgeCount(count);
}

void Sidebar::paintEvent(QPaintEvent *)
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::sidebar));
    // The selection bar stands just outside the selected row's leading edge.
    const SidebarItem *selected = m_items.value(m_selection);
    if (!selected || !sidebarRowLook(true).showsSelectionBar)
        return;
    // Rows sit inside a group or the settings container, so their position has to be mapped to
    // this widget's coordinates.
    const QRect row(selected->mapTo(this, QPoint(0, 0)), selected->size());
    const int barHeight = metrics.s(22);
    // QRect::center() gives a pixel index, and the added 0.5 turns it into the middle of that
    // pixel. For a row at y 100 with height 41 and a bar of 22, the top is 120 - 11 + 0.5 = 109.5,
    // which centres the bar on 120.5.
    const QRectF bar(row.left() - metrics.s(5), row.center().y() - barHeight / 2.0 + 0.5, 3, barHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::color(AppPalette::accent));
    painter.drawRoundedRect(bar, 1.5, 1.5);
}
