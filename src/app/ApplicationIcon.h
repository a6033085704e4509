#pragma once

#include <QIcon>
#include <QPixmap>

// The application's icon: the court building on the surface tile, in the brand colour of the current
// appearance. Set as the window icon and shown in the sidebar's brand block.
QPixmap applicationIconPixmap(int size, qreal devicePixelRatio = 1.0);
// Every tile, drawn now in the current appearance.
QIcon drawnApplicationIcon();
// The same tiles, drawn when first asked for.
QIcon applicationIcon();
