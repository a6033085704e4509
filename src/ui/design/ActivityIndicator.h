#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

#include <optional>

class QTimer;

// The small indeterminate progress indicator: an arc turning over a faint ring while the widget is visible,
// standing still when the desktop asks for reduced motion.
class ActivityIndicator final : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        AppPalette::Token tint = AppPalette::textSecondary;
        std::optional<AppPalette::Token> track {}; // none: the arc's colour at trackOpacity
        qreal trackOpacity = 0.2;
        // The line is the side over this, at least 1.5 pixels; the ring lies that many lines times
        // `lineInset` inside the widget.
        qreal lineDivisor = 8;
        qreal lineInset = 1;
        int stepInterval = 80; // milliseconds per 30° step
    };

    explicit ActivityIndicator(Look look, int side = 16, QWidget *parent = nullptr);

    // A colour that is not a token: white on a filled button.
    void setColor(const QColor &color);
    void setPixelSize(int side);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Look m_look;
    std::optional<QColor> m_color;
    int m_angle = 0;
    QTimer *m_timer;
};
