/*
 * Removes the spacers from a card's outer box layout and gives the content layout the stretch
 * instead.
 */
#include "ui/design/CardFill.h"

#include "ui/design/SurfaceCard.h"

#include <QBoxLayout>

void fillCardHeight(SurfaceCard *card)
{
    auto *frame = qobject_cast<QBoxLayout *>(card->layout());
    if (!frame)
        return;
    // Counts down because taking an item shifts those after it; takeAt passes ownership, hence the
    // delete.
    for (int position = frame->count() - 1; position >= 0; --position) {
        if (frame->itemAt(position)->spacerItem())
            delete frame->takeAt(position);
    }
    frame->setStretchFactor(card->contentLayout(), 1);
}
