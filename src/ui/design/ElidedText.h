#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QWidget>

class LayoutMetricsSource;

// One line of plain text cut with "…" at the width it is given; it never widens its row.
class ElidedText final : public QWidget
{
    Q_OBJECT

public:
    ElidedText(const LayoutMetricsSource &metrics, AppFontStyle font, AppPalette::Token color,
               QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColorToken(AppPalette::Token color);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont currentFont() const;

    const LayoutMetricsSource &m_metrics;
    AppFontStyle m_font;
    AppPalette::Token m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString m_text;
};
