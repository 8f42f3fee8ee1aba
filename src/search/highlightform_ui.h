#pragma once

#include <string>
#include <vector>

#include "platform/colours.h"
#include "platform/listrows_ui.h"
#include "search/highlights.h"

struct ProgramWindows;

// Highlights window: the highlights of the open book in book order, with
// their text, colour, note and page, and its menu "Evidenziazioni". Every
// change is written to the book's file at once.
class ThighlightForm : public PageListWindow {
public:
    ThighlightForm(wxWindow* parent, ProgramWindows& windows);

    int selectHighlight = -1;  // the highlight chosen, when the window ends with OK

    // Shows the book's highlights modally, coloured by the scheme, with the
    // page of each (empty where it is not known); "Modifica" and "Elimina"
    // change them in book. True when the user chose one (selectHighlight).
    bool ShowModal(ColourScheme colorScheme, highlights::BookHighlights& book, std::vector<std::string> pages);

private:
    void Modifica1Click();
    void Elimina1Click();
    void refreshHighlightList();

    ProgramWindows& windows_;
    highlights::BookHighlights* book_ = nullptr;
    std::vector<std::string> pages_;
};
