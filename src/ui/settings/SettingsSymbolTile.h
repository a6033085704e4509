#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

// A symbol centred on a rounded square filled with a palette colour at an opacity: the icon tiles of the
// settings rows, cards and sheets.
class SettingsSymbolTile final : public QWidget
{
    Q_OBJECT

public:
    SettingsSymbolTile(QString symbolName, AppPalette::Token tint, AppPalette::Token fill, qreal fillOpacity,
                       qreal radius, QWidget *parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    // The square's side and the symbol's size, in pixels.
    void setSizes(int side, int symbolSize);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    AppPalette::Token m_tint;
    AppPalette::Token m_fill;
    qreal m_fillOpacity;
    qreal m_radius;
    int m_symbolSize = 14;
};
