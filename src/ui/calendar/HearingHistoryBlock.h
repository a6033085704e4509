#pragma once

#include <QWidget>

// The history at the bottom of the schedule list: a fill of the input colour, stronger while open.
class HearingHistoryBlock final : public QWidget
{
    Q_OBJECT

public:
    explicit HearingHistoryBlock(QWidget *parent = nullptr);

    void setFillOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_fillOpacity = 0.28;
};
