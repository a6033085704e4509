/*
 * Draws a full ring with a 100° arc over it and turns the arc 30° at each timer tick. Ticks and
 * colour changes only request a repaint; painting then works out colours and geometry afresh from
 * the look and the widget's width. The timer starts on show, unless motion is reduced, and stops
 * on hide.
 */
#include "ui/design/ActivityIndicator.h"

#include "ui/design/AppAppearance.h"

#include <QPainter>
#include <QTimer>

ActivityIndicator::ActivityIndicator(Look look, int side, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_timer(new QTimer(this))
{
    setPixelSize(side);
    m_timer->setInterval(m_look.stepInterval);
    connect(m_timer, &QTimer::timeout, this, [this] {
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

void ActivityIndicator::setPixelSize(int side)
{
    setFixedSize(side, side);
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

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.value_or(AppPalette::color(m_look.tint));
    QColor track = color;
    track.setAlphaF(color.alphaF() * m_look.trackOpacity);
    if (m_look.track)
        track = AppPalette::color(*m_look.track);
    // With the default look a side of 16 gives a 2 pixel line and a circle 12 across.
    const qreal line = std::max(1.5, width() / m_look.lineDivisor);
    const qreal inset = line * m_look.lineInset;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(track, line));
    painter.drawEllipse(circle);
    painter.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree anticlockwise from three o'clock, so the negated angle
    // turns the arc clockwise.
    painter.drawArc(circle, -m_angle * 16, 100 * 16);
}
