#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

class LayoutMetricsSource;
class SymbolIcon;

// A symbol centred on a faint square of its own tint with rounded corners (radius 6): the icons of the
// pipeline stages and the priority panels. Sizes are design sizes: the side ×s, the symbol ×t.
class DashboardSymbolTile final : public QWidget
{
    Q_OBJECT

public:
    DashboardSymbolTile(const LayoutMetricsSource &metrics, const QString &symbol, AppPalette::Token tint, int side,
               int symbolSize, qreal fillOpacity, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol, AppPalette::Token tint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    AppPalette::Token m_tint;
    int m_side;
    int m_symbolSize;
    qreal m_fillOpacity;
    SymbolIcon *m_icon;
};
