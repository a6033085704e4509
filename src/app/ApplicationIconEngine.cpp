/*
 * Serves the application icon through a second, real icon that is drawn on first use and then kept
 * in m_drawn. Painting, pixmap requests and size queries all go through drawn(), so whichever
 * comes first pays for the drawing. A clone copies m_drawn: one made earlier than that draws its
 * own.
 */
#include "app/ApplicationIconEngine.h"

#include "app/ApplicationIcon.h"

#include <QGuiApplication>
#include <QPainter>

QIconEngine *ApplicationIconEngine::clone() const
{
    return new ApplicationIconEngine(*this);
}

QString ApplicationIconEngine::key() const
{
    return QStringLiteral("ApplicationIconEngine");
}

void ApplicationIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // A painter without a device falls back to the application's ratio. At scale 2 a 24 × 24 rect
    // asks for 48 × 48 device pixels, which scaledPixmap divides back to 24 × 24 at ratio 2.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
}

QPixmap ApplicationIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return drawn().pixmap(size, 1.0, mode, state);
}

QPixmap ApplicationIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // `size` is in device pixels; the icon is asked in its own, at the same scale.
    return drawn().pixmap(size / scale, scale, mode, state);
}

QSize ApplicationIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return pixmap(size, mode, state).size();
}

QList<QSize> ApplicationIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return drawn().availableSizes(mode, state);
}

const QIcon &ApplicationIconEngine::drawn()
{
    if (m_drawn.isNull())
        m_drawn = drawnApplicationIcon();
    return m_drawn;
}
