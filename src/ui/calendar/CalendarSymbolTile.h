#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

class LayoutMetricsSource;

// A symbol centred in a square tile filled with its own tint at a low opacity, as the calendar page's
// cards, rows and tips lead with. The frame is frame×s, the symbol symbol×t.
class CalendarSymbolTile final : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        int frame = 30;
        int symbolSize = 14;
        qreal cornerRadius = 6;
        qreal fillOpacity = 0.09;
    };

    CalendarSymbolTile(const LayoutMetricsSource &metrics, Look look, QString symbolName = {},
                       AppPalette::Token tint = AppPalette::positive, QWidget *parent = nullptr);

    void setSymbol(const QString &symbolName, AppPalette::Token tint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const LayoutMetricsSource &m_metrics;
    Look m_look;
    QString m_symbolName;
    AppPalette::Token m_tint;
};
