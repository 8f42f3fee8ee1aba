#pragma once

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

// Find-text dialog; it has no caption text. The text of the previous find
// stays, selected, when it opens again.
class TFindText1 : public wxDialog {
public:
    explicit TFindText1(wxWindow* parent);

    wxTextCtrl* Edit1;
    wxButton* Button1;
    wxButton* Button2;
};
