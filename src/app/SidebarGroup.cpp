/*
 * Builds a title over one SidebarItem for each section whose group matches, in the order of
 * allAppSections().
 */
#include "app/SidebarGroup.h"

#include "app/SidebarItem.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QVBoxLayout>

SidebarGroup::SidebarGroup(const LayoutMetricsSource &metrics, AppSectionGroup group, QWidget *parent)
    : QWidget(parent), m_metrics(metrics),
      m_title(new AppLabel(metrics, appSectionGroupTitle(group),
                           {.designSize = 9, .weight = AppFontWeight::bold, .tracking = 1.35},
                           AppPalette::textTertiary)),
      m_column(new QVBoxLayout(this))
{
    m_column->addWidget(m_title);
    for (const AppSection section : allAppSections()) {
        if (appSectionGroup(section) != group)
            continue;
        // Made without a parent; adding it to m_column, this widget's own layout, makes the group
        // its owner, so m_items only borrows the pointer.
        auto *item = new SidebarItem(metrics, section);
        m_items.append(item);
        m_column->addWidget(item);
    }
    followStyle(this, metrics, [this] { applyStyle(); });
}

void SidebarGroup::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_column->setSpacing(metrics.s(6));
    m_column->setContentsMargins(metrics.s(12), 0, metrics.s(12), metrics.s(20));
    // Insets the title by s(10) from the rows' edge; its s(2) below adds to the column spacing.
    m_title->setContentsMargins(metrics.s(10), 0, metrics.s(10), metrics.s(2));
}
