#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

#include <optional>

class QTimer;

// The small progress indicator a button shows while its work runs: an arc that turns while the widget
// is visible, or stands still when the desktop asks for reduced motion.
class ActivityIndicator final : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityIndicator(AppPalette::Token tint = AppPalette::textSecondary, int diameter = 16,
                               QWidget *parent = nullptr);

    // A colour that is not a token: white on a filled button.
    void setColor(const QColor &color);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AppPalette::Token m_tint;
    std::optional<QColor> m_color;
    int m_diameter;
    int m_angle = 0;
    QTimer *m_timer;
};
