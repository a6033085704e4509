#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

// A one-pixel line in a palette colour: the dashboard's dividers and separators.
class DashboardRule final : public QWidget
{
    Q_OBJECT

public:
    DashboardRule(Qt::Orientation orientation, qreal opacity = 1.0, QWidget *parent = nullptr);

    void setOrientation(Qt::Orientation orientation);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_opacity;
};
