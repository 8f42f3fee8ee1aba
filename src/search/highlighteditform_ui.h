#pragma once

#include <array>
#include <string>

#include <wx/dialog.h>

#include "search/highlights.h"

class wxButton;
class wxRadioButton;
class wxTextCtrl;

// The colour and the note of a highlight, chosen for "Evidenzia" or changed
// from the list: the four colours as a group of choices, the note a
// multi-line field that may stay empty (Enter begins a new line in it,
// Ctrl+Enter keeps). Enter on a colour, Ctrl+Enter or "OK" keeps the
// choice; Esc or "Annulla" drops it.
class ThighlightEditForm : public wxDialog {
public:
    explicit ThighlightEditForm(wxWindow* parent);

    // Shows the dialog with this caption, colour and note, the focus on the
    // colour; true on OK, the choice then in colour() and note().
    bool edit(const wxString& caption, highlights::Colour colour, const wxString& note);
    highlights::Colour colour() const;
    std::u16string note() const;

    // One choice for each colour, in the order of highlights::kColours.
    std::array<wxRadioButton*, highlights::kColours.size()> RadioButtons;
    wxTextCtrl* Memo1;
    wxButton* Button1;
    wxButton* Button2;

private:
    void FormCloseQuery();
};
