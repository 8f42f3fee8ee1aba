#pragma once

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

// Bookmark title dialog: the caller fills Edit1 and reads it back after OK.
class TModifyTextForm : public wxDialog {
public:
    explicit TModifyTextForm(wxWindow* parent);

    wxTextCtrl* Edit1;
    wxButton* Button1;
    wxButton* Button2;
};
