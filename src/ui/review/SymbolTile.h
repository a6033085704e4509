#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

// A symbol centred on a rounded square tinted with the symbol's own colour at opacity 0.1, as the
// headers of the review screens show their icon.
class SymbolTile final : public QWidget
{
    Q_OBJECT

public:
    SymbolTile(QString symbolName, AppPalette::Token tint, qreal radius, QWidget *parent = nullptr);

    // The square's side and the symbol's size, in pixels.
    void setSizes(int side, int symbolSize);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    AppPalette::Token m_tint;
    qreal m_radius;
    int m_symbolSize = 16;
};
