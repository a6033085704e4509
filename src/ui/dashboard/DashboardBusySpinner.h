#pragma once

#include <QWidget>

class QTimer;

// A small indeterminate progress indicator: an arc in the brand colour turning while it is shown.
class DashboardBusySpinner final : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardBusySpinner(int side = 16, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_angle = 0;
};
