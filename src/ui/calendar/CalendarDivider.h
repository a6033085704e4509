#pragma once

#include <QWidget>

// A one-pixel horizontal rule in the border colour, at an opacity.
class CalendarDivider final : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarDivider(qreal opacity = 1.0, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_opacity;
};
