#pragma once

#include <QWidget>

class QVBoxLayout;

// An outlined panel grouping detail sections in the two-column arrangement: canvas at 0.48 in a
// rectangle of radius 8, outlined with the border colour at 0.82. Fills all the room it is offered, the
// content at the top left. Nothing in it is scaled. Add the content to `contentLayout()`.
class DetailPane final : public QWidget
{
    Q_OBJECT

public:
    explicit DetailPane(QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};
