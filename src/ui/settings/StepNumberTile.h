#pragma once

#include <QWidget>

// A step's number, white and bold on the brand colour in a small rounded square.
class StepNumberTile final : public QWidget
{
    Q_OBJECT

public:
    explicit StepNumberTile(int number, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_number;
};
