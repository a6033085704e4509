#pragma once

#include <QAbstractButton>

// An on/off switch: a pill in the brand colour when on, the border colour when off, with a white knob.
class SettingsSwitch final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SettingsSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
