#pragma once

#include <QWidget>

// A one-pixel line in the border colour (at an opacity), across its parent or up and down it: the
// screens' dividers and separators. A horizontal line may start an indent from the leading edge.
class Divider final : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, qreal opacity = 1.0, QWidget *parent = nullptr);

    void setOrientation(Qt::Orientation orientation);
    void setIndent(int indent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation = Qt::Horizontal;
    qreal m_opacity;
    int m_indent = 0;
};
