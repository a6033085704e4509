#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

#include <optional>

class LayoutMetricsSource;

// A symbol centred on a rounded square filled with a palette colour at an opacity (by default the
// symbol's own tint): the icon tiles that lead headers, rows, cards and sheets.
class SymbolTile final : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        qreal radius = 6;
        qreal fillOpacity = 0.1;
        std::optional<AppPalette::Token> fill {}; // none: the symbol's tint
    };

    // Sized in pixels by setSizes().
    SymbolTile(QString symbolName, AppPalette::Token tint, Look look, QWidget *parent = nullptr);
    // Sized in design sizes (the side ×s, the symbol ×t), again whenever the metrics change.
    SymbolTile(const LayoutMetricsSource &metrics, int side, int symbolSize, QString symbolName, AppPalette::Token tint,
               Look look, QWidget *parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    void setSymbol(const QString &symbolName, AppPalette::Token tint);
    // The square's side and the symbol's size, in pixels.
    void setSizes(int side, int symbolSize);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    AppPalette::Token m_tint;
    Look m_look;
    int m_symbolSize = 14;
};
