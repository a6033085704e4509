#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QWidget>

#include <optional>

class LayoutMetricsSource;

// A short text with an optional leading symbol in one colour, optionally on a rounded chip of the same
// colour (and outlined in it): the calendar page's state chip, write-status badge, count capsule and
// section headings, and the settings' connection and rule badges.
class TagLabel final : public QWidget
{
    Q_OBJECT

public:
    struct Chip {
        qreal fillOpacity = 0.08;
        std::optional<qreal> cornerRadius {}; // none: a capsule
        int horizontalPadding = 8;            // ×s
        int verticalPadding = 5;              // ×s
        std::optional<qreal> outlineOpacity {}; // of the colour; none: no outline
    };

    TagLabel(const LayoutMetricsSource &metrics, AppFontStyle font, AppPalette::Token color,
                     std::optional<Chip> chip = std::nullopt, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setSymbolName(const QString &symbolName);
    void setColor(AppPalette::Token color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolGap() const;

    const LayoutMetricsSource &m_metrics;
    AppFontStyle m_font;
    AppPalette::Token m_color;
    std::optional<Chip> m_chip;
    QString m_text;
    QString m_symbolName;
};
