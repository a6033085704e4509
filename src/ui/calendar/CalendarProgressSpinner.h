#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The small indeterminate progress indicator: a turning arc in the given colour.
class CalendarProgressSpinner final : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarProgressSpinner(int pixelSize = 16, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setPixelSize(int pixelSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color = Qt::gray;
    int m_angle = 0;
    QVariantAnimation *m_turn;
};
