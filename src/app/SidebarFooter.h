#pragma once

#include <QWidget>

class LayoutMetricsSource;
class QHBoxLayout;
class QVBoxLayout;
class SymbolIcon;

// The panel at the foot of the sidebar: everything stays on this machine.
class SidebarFooter final : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarFooter(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();
    QRect panelRect() const;

    const LayoutMetricsSource &m_metrics;
    SymbolIcon *m_symbol;
    QHBoxLayout *m_row;
    QVBoxLayout *m_texts;
};
