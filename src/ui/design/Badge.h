#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QWidget>

class AppLabel;
class LayoutMetricsSource;

// A number on a faint rounded fill: the page title's count and the sidebar's badges. The caller picks
// the font, the text colour and the fill; padding is 7×s across and 3×s up and down, radius 5.
class CountBadge final : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        AppFontStyle font {};
        AppPalette::Token text = AppPalette::textSecondary;
        AppPalette::Token fill = AppPalette::inputFill;
        qreal fillOpacity = 1.0;

        bool operator==(const Look &) const = default;
    };

    CountBadge(const LayoutMetricsSource &metrics, Look look, QWidget *parent = nullptr);

    void setCount(int count);
    // A count with its unit, "7 项".
    void setText(const QString &text);
    void setLook(const Look &look);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    Look m_look;
    AppLabel *m_label;
};
