/*
 * Derives the reader's style and the lists' colours from the settings, asking the desktop for
 * high-contrast colours only where the appearance follows them.
 */
#include "viewer/readerstyle_ui.h"

#include "platform/colours_ui.h"

stylesheet::ReaderStyle readerStyleFor(const ReaderSettings& settings) {
    return {settings.zoom, settings.color, settings.appearance,
            settings.appearance.followHighContrast ? desktopHighContrast() : std::nullopt};
}

void useListColours(const TextAppearance& appearance) {
    setListColourChoice(appearance.ownColours ? std::optional(appearance.colours) : std::nullopt,
                        appearance.followHighContrast);
}
