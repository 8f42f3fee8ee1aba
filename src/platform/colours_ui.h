#pragma once

#include "platform/colours.h"

class wxWindow;

// Colours a list, tree or text area by the colour scheme.
void setListColor(wxWindow* control, ColourScheme scheme);
