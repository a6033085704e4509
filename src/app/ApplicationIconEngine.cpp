#include "app/ApplicationIconEngine.h"

#include "app/ApplicationIcon.h"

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
    const qreal devicePixelRatio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    painter->drawPixmap(rect, pixmap(rect.size() * devicePixelRatio, mode, state));
}

QPixmap ApplicationIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return drawn().pixmap(size, mode, state);
}

QSize ApplicationIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return drawn().actualSize(size, mode, state);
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
