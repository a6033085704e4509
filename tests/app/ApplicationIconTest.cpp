#include "app/ApplicationIcon.h"

#include <QImage>

#include <gtest/gtest.h>

// The icon drawn on first use answers every question as the tiles drawn at once do.
TEST(ApplicationIconTest, DrawnOnFirstUseItMatchesTheTilesDrawnAtOnce)
{
    const QIcon drawnAtOnce = drawnApplicationIcon();
    const QIcon drawnLater = applicationIcon();
    EXPECT_FALSE(drawnLater.isNull());
    EXPECT_EQ(drawnLater.availableSizes(), drawnAtOnce.availableSizes());
    for (const int side : {16, 20, 32, 48, 64, 128, 256, 512}) {
        const QSize size(side, side);
        EXPECT_EQ(drawnLater.actualSize(size), drawnAtOnce.actualSize(size)) << side;
        EXPECT_EQ(drawnLater.pixmap(size).toImage(), drawnAtOnce.pixmap(size).toImage()) << side;
    }
}
