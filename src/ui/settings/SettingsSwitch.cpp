/*
 * Draws a checkable button as a pill with a knob at one end; QAbstractButton keeps the checked
 * state and handles the clicks.
 */
#include "SettingsSwitch.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <QPainter>

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? AppPalette::color(AppPalette::brand) : AppPalette::color(AppPalette::strongBorder));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 38 by 22 the track is 37 by 21 and the knob 17, so the knob starts at 2.5 when off and at
    // 18.5 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
