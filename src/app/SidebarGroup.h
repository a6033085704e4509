/*
 * Declares a column of rows for one section group, which owns the rows as child widgets and lends
 * them out through items().
 */
#pragma once

#include "ui/design/AppSection.h"

#include <QList>
#include <QWidget>

class AppLabel;
class LayoutMetricsSource;
class QVBoxLayout;
class SidebarItem;

// A titled group of sidebar rows ("处置", "卷宗").
class SidebarGroup final : public QWidget
{
    Q_OBJECT

public:
    SidebarGroup(const LayoutMetricsSource &metrics, AppSectionGroup group, QWidget *parent = nullptr);

    const QList<SidebarItem *> &items() const { return m_items; }

private:
    void applyStyle();

    // Held by reference, so the metrics source must outlive the group.
    const LayoutMetricsSource &m_metrics;
    AppLabel *m_title;
    QVBoxLayout *m_column;
    QList<SidebarItem *> m_items;
};
