/*
 * Supplies the application icon in two ways. One draws a brand-coloured symbol on a transparent
 * pixmap and lays it over surface-coloured tiles at fixed sizes; the other leaves the painting to
 * an icon engine.
 */
#include "app/ApplicationIcon.h"

#include "app/ApplicationIconEngine.h"

#include "ui/design/AppPalette.h"
#include "ui/design/SymbolIcons.h"

#include <QPainter>

QPixmap applicationIconPixmap(int size, qreal devicePixelRatio)
{
    QPixmap pixmap(qRound(size * devicePixelRatio), qRound(size * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // At size 64 the symbol is qRound(39.68) = 40 and the offset 12, both in logical units that
    // the pixmap's ratio scales up.
    const int symbolSize = qRound(size * 0.62);
    const int offset = (size - symbolSize) / 2;
    painter.drawPixmap(offset, offset,
                       SymbolIcons::pixmap(QStringLiteral("building.columns"), AppPalette::brand, symbolSize,
                                           devicePixelRatio));
    return pixmap;
}

QIcon drawnApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap tile(size, size);
        tile.fill(AppPalette::color(AppPalette::surface));
        QPainter painter(&tile);
        painter.drawPixmap(0, 0, applicationIconPixmap(size));
        icon.addPixmap(tile);
    }
    return icon;
}

QIcon applicationIcon()
{
    // QIcon takes ownership of the engine.
    return QIcon(new ApplicationIconEngine);
}
