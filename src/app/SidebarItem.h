#pragma once

#include "ui/design/AppSection.h"

#include <QAbstractButton>

#include <optional>

class LayoutMetricsSource;

// One sidebar row: the section's symbol and title, and its count badge from 1 up. The whole row is the
// hit area; a click selects the section. Exactly 46×s tall, padded 12×s across.
class SidebarItem final : public QAbstractButton
{
    Q_OBJECT

public:
    SidebarItem(const LayoutMetricsSource &metrics, AppSection section, QWidget *parent = nullptr);

    AppSection section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBadgeCount(std::optional<int> count);
    // The badge text shown, empty when there is none.
    QString badgeText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const LayoutMetricsSource &m_metrics;
    AppSection m_section;
    bool m_selected = false;
    std::optional<int> m_badgeCount;
};
