// The reader's style as the run's settings and the desktop give it: what the
// views lay over the book and how every list is coloured.
#pragma once

#include "shell/settings.h"
#include "viewer/stylesheet.h"

// The style the views lay over the book for these settings: their zoom,
// scheme and appearance, with the desktop's colours while its theme is a
// high-contrast one and the appearance follows it.
stylesheet::ReaderStyle readerStyleFor(const ReaderSettings& settings);

// Every list, tree and text area coloured from now on as the appearance
// colours the book (see setListColor); at start-up, and as "Aspetto del
// testo" changes the colours.
void useListColours(const TextAppearance& appearance);
