#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QAbstractButton>

class LayoutMetricsSource;

// A button drawn as its text alone (and an optional trailing symbol), in one colour: the stop button,
// "查看全部" and the panels' header buttons. Disabled, it fades to 46 %.
class PlainButton final : public QAbstractButton
{
    Q_OBJECT

public:
    PlainButton(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font, AppPalette::Token color,
                QWidget *parent = nullptr);

    // The symbol after the text at `symbolSize`×t in `symbolWeight`, `spacing`×s apart.
    void setTrailingSymbol(const QString &symbol, int symbolSize, int spacing);
    void setColorToken(AppPalette::Token color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont currentFont() const;

    const LayoutMetricsSource &m_metrics;
    AppFontStyle m_font;
    AppPalette::Token m_color;
    QString m_symbol;
    int m_symbolSize = 0;
    int m_spacing = 0;
};
