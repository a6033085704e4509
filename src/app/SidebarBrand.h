#pragma once

#include <QWidget>

class AppLabel;
class LayoutMetricsSource;
class QHBoxLayout;
class QVBoxLayout;

// The top of the sidebar: the application's icon on its tile, the product name and the version line.
class SidebarBrand final : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarBrand(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    QString versionLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    QWidget *m_tile;
    AppLabel *m_name;
    AppLabel *m_version;
    QHBoxLayout *m_row;
    QVBoxLayout *m_names;
};
