#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

class AppLabel;
class LayoutMetricsSource;
class QHBoxLayout;
class QVBoxLayout;
class SymbolTile;

// A card led by a symbol tile, with a title over a secondary detail line beside it and whatever the card adds
// into that text column or after it: the calendar page's connection and scan cards. Drawn on the surface
// colour, outlined in a colour the card picks.
class SymbolTileCard : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        int symbolSize = 15;      // ×t
        int titleSize = 13;       // ×t
        int verticalPadding = 11; // ×s
        int trailingSpace = 0;    // ×s, kept free after the trailing padding
        int textSpacing = 2;      // ×s, between the lines of the text column
    };

    SymbolTileCard(const LayoutMetricsSource &metrics, Look look, QWidget *parent = nullptr);

protected:
    void setOutline(AppPalette::Token color, qreal opacity = 1.0);
    SymbolTile *tile() const { return m_tile; }
    AppLabel *title() const { return m_title; }
    AppLabel *detail() const { return m_detail; }
    QVBoxLayout *textColumn() const { return m_texts; }
    QHBoxLayout *row() const { return m_row; }

    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    Look m_look;
    AppPalette::Token m_outline = AppPalette::border;
    qreal m_outlineOpacity = 1.0;
    SymbolTile *m_tile;
    AppLabel *m_title;
    AppLabel *m_detail;
    QVBoxLayout *m_texts;
    QHBoxLayout *m_row;
};
