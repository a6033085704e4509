#pragma once

#include "ui/design/AppSection.h"

#include <QHash>
#include <QWidget>

#include <optional>

class LayoutMetricsSource;
class QVBoxLayout;
class SidebarBrand;
class SidebarItem;

// The sidebar column: the brand, the two groups of sections, the settings item and the footer, on the
// sidebar colour. It shows the selected section and each section's count; a click asks for a section.
class Sidebar final : public QWidget
{
    Q_OBJECT

public:
    explicit Sidebar(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setSelection(AppSection section);
    void setBadgeCount(AppSection section, std::optional<int> count);
    SidebarItem *item(AppSection section) const { return m_items.value(section); }
    SidebarBrand *brand() const { return m_brand; }

Q_SIGNALS:
    void sectionClicked(AppSection section);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    QHash<AppSection, SidebarItem *> m_items;
    AppSection m_selection = AppSection::dashboard;
    SidebarBrand *m_brand;
    QVBoxLayout *m_column;
    QWidget *m_settingsRow;
};
