#pragma once

#include <QWidget>

// A one-pixel line in the border colour (at an opacity), the width of its parent.
class HorizontalDivider final : public QWidget
{
    Q_OBJECT

public:
    explicit HorizontalDivider(qreal opacity = 1.0, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_opacity;
};
