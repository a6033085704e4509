/*
 * Compares two ways of getting the application icon, one drawn at once and one drawn on first use,
 * through what a caller can ask of a QIcon: sizes, pixmaps and direct painting. Images are
 * compared pixel for pixel.
 */
#include "app/ApplicationIcon.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Paints the icon as a widget would, in logical units on a scaled surface. At scale 2.0 the image
// has 80 by 80 pixels and the icon's 30-unit square covers 60 by 60 of them, starting at pixel 8.
QImage painted(const QIcon &icon, qreal scale)
{
    QImage image(QSize(40, 40) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised memory; without the fill the margins could differ between
    // two equal icons.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(4, 4, 30, 30));
    return image;
}

} // namespace

// The icon drawn on first use answers every question as the tiles drawn at once do, on ordinary and on
// high-density displays.
TEST(ApplicationIconTest, DrawnOnFirstUseItMatchesTheTilesDrawnAtOnce)
{
    const QIcon drawnAtOnce = drawnApplicationIcon();
    const QIcon drawnLater = applicationIcon();
    EXPECT_FALSE(drawnLater.isNull());
    EXPECT_EQ(drawnLater.availableSizes(), drawnAtOnce.availableSizes());
    for (const int side : {16, 20, 32, 48, 64, 128, 256, 512}) {
        const QSize size(side, side);
        EXPECT_EQ(drawnLater.actualSize(size), drawnAtOnce.actualSize(size)) << side;
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            const QPixmap later = drawnLater.pixmap(size, scale);
            const QPixmap atOnce = drawnAtOnce.pixmap(size, scale);
            EXPECT_EQ(later.toImage(), atOnce.toImage()) << side << " at " << scale;
            EXPECT_EQ(later.devicePixelRatio(), atOnce.devicePixelRatio()) << side << " at " << scale;
        }
    }
    for (const qreal scale : {1.0, 2.0})
        EXPECT_EQ(painted(drawnLater, scale), painted(drawnAtOnce, scale)) << scale;
}
