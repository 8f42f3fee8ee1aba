#pragma once

#include <functional>

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

// The text of a note, written or changed: a multi-line field in which Enter
// begins a new line; Ctrl+Enter or "OK" keeps the text, Esc or "Annulla"
// drops it. The caller sets the caption and the text, and reads the text
// back after OK.
class TnoteTextForm : public wxDialog {
public:
    explicit TnoteTextForm(wxWindow* parent);

    // Shows the dialog with this caption and text; true on OK.
    bool edit(const wxString& caption, const wxString& text);

    wxTextCtrl* Memo1;
    wxButton* Button1;
    wxButton* Button2;

private:
    void FormCloseQuery();
};

// Why a note's text cannot be kept: longer than the file holds (counted in
// UTF-16 units, as the file counts them); empty when it can.
wxString noteLengthRefusal(const wxString& text);

// A multi-line field in which Enter is the field's own, a new line, and
// Ctrl+Enter keeps what was written: runs keep.
void keepWithCtrlEnter(wxTextCtrl* field, std::function<void()> keep);
