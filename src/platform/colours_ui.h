#pragma once

#include <optional>

#include "platform/colours.h"

class wxWindow;

// The pair of one's own (nothing: the scheme's colours) and whether the
// desktop's high-contrast theme is followed, as the text's appearance holds
// them; setListColor colours by them from then on. Set at start-up and
// whenever "Aspetto del testo" changes them.
void setListColourChoice(std::optional<ColourPair> own, bool followHighContrast);

// The desktop's text and background colours while its GTK theme is a
// high-contrast one; nothing otherwise.
std::optional<ColourPair> desktopHighContrast();

// Colours a list, tree or text area as the book is coloured: by the
// desktop's high contrast when it is followed, else by the pair of one's
// own when there is one, else by the scheme.
void setListColor(wxWindow* control, ColourScheme scheme);
