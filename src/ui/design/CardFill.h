#pragma once

class SurfaceCard;

// Lets a card's content take the card's whole height (a table, a grid of tiles) instead of sitting at
// the top with the rest of the card left empty below it.
void fillCardHeight(SurfaceCard *card);
