/*
 * Paints a faint full ring with a stronger 100-degree arc over it and turns the arc by a timer.
 * The timer runs only between showEvent() and hideEvent(), and each tick moves the angle that
 * paintEvent() reads. A colour given to setColor() takes precedence over the palette tint.
 */
#include "ui/review/ActivityIndicator.h"

#include "ui/design/AppAppearance.h"

#include <QPainter>
#include <QTimer>

ActivityIndicator::ActivityIndicator(AppPalette::Token tint, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_diameter(diameter)
    , m_timer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms makes 12 steps, so a full turn takes 600 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.value_or(AppPalette::color(m_tint));
    // The 2-pixel pen straddles the circle's edge, so one pixel stays free on each side: a size of
    // 16 gives a 14-pixel circle from 1 to 15.
    const qreal side = qMin(width(), height()) - 2;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    QColor track = color;
    track.setAlphaF(color.alphaF() * 0.2);
    painter.setPen(QPen(track, 2));
    painter.drawEllipse(circle);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree, anticlockwise; the minus sign makes the arc turn
    // clockwise.
    painter.drawArc(circle, -m_angle * 16, 100 * 16);
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!AppAppearance::shared().reducesMotion())
        m_timer->start();
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}
