/*
 * Draws a full ring with a shorter arc over it and turns the arc from a timer. The timer runs
 * between the show and hide events, so a hidden spinner causes no wake-ups.
 */
#include "ui/dashboard/DashboardBusySpinner.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <QPainter>
#include <QTimer>

DashboardBusySpinner::DashboardBusySpinner(int side, QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("正在处理"));
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms make one turn in 960 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void DashboardBusySpinner::showEvent(QShowEvent *)
{
    // With reduced motion the arc is still drawn, but stands still.
    if (!AppAppearance::shared().reducesMotion())
        m_timer->start();
}

void DashboardBusySpinner::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

void DashboardBusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A side of 16 gives a pen of 2 and a box 12 wide, so the stroke is not clipped.
    const qreal pen = std::max(1.5, width() / 8.0);
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(AppPalette::color(AppPalette::border), pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(AppPalette::color(AppPalette::brand), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise; the minus sign turns the arc
    // clockwise.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}
