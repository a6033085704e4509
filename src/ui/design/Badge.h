#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QWidget>

#include <optional>

class AppLabel;
class LayoutMetricsSource;
class SymbolIcon;

// A short text on a rounded fill, optionally led by a symbol in the text's colour: a delivery's status
// (StatusBadge), the page title's count and the inbox columns' counts. The caller picks the look.
class Badge : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        AppFontStyle font {};
        AppPalette::Token text = AppPalette::textSecondary;
        AppPalette::Token fill = AppPalette::inputFill;
        qreal fillOpacity = 1.0;
        std::optional<qreal> outlineOpacity {}; // of the fill's token; none: no outline
        int horizontalPadding = 7;              // ×s
        int verticalPadding = 3;                // ×s
        qreal cornerRadius = 5;
        int symbolSize = 11;                    // ×t
        int symbolGap = 4;                      // ×s
        Qt::Alignment textAlignment = Qt::AlignCenter; // of the text in its own box

        bool operator==(const Look &) const = default;
    };

    Badge(const LayoutMetricsSource &metrics, Look look, QWidget *parent = nullptr);

    void setCount(int count);
    // A count with its unit, "7 项".
    void setText(const QString &text);
    // The symbol before the text; none when empty.
    void setSymbolName(const QString &symbolName);
    void setLook(const Look &look);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    Look m_look;
    SymbolIcon *m_symbol = nullptr; // made with the first symbol
    AppLabel *m_label;
};
