/*
 * Draws a faint ring with a brighter arc turning over it. An endless animation runs from 0 to 360
 * every 900 ms, and each step stores the angle and asks for a repaint. The show and hide events
 * start and stop it, so a hidden spinner causes no ticks.
 */
#include "CalendarProgressSpinner.h"

#include <QPainter>
#include <QVariantAnimation>

CalendarProgressSpinner::CalendarProgressSpinner(int pixelSize, QWidget *parent)
    : QWidget(parent), m_turn(new QVariantAnimation(this))
{
    setPixelSize(pixelSize);
    setAccessibleName(QStringLiteral("正在进行"));
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toInt();
        update();
    });
}

void CalendarProgressSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CalendarProgressSpinner::setPixelSize(int pixelSize)
{
    setFixedSize(pixelSize, pixelSize);
}

void CalendarProgressSpinner::showEvent(QShowEvent *event)
{
    m_turn->start();
    QWidget::showEvent(event);
}

void CalendarProgressSpinner::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

void CalendarProgressSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ninth of the width, but at least 1.5: 16 pixels give about 1.78, while 12 would give 1.33
    // and are raised to 1.5.
    const qreal line = qMax(1.5, width() / 9.0);
    const QRectF circle = QRectF(rect()).adjusted(line, line, -line, -line);
    QColor track = m_color;
    track.setAlphaF(track.alphaF() * 0.25);
    painter.setPen(QPen(track, line));
    painter.drawEllipse(circle);
    painter.setPen(QPen(m_color, line, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. Angle 0
    // therefore starts at 90 * 16 = 1440, the top; subtracting the angle turns the arc clockwise,
    // and the negative span makes it 100 degrees long in that direction.
    painter.drawArc(circle, (90 - m_angle) * 16, -100 * 16);
}
