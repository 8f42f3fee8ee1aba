#pragma once

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

// Go-to-page dialog: asks for a page between 1 and maxpage.
class TpageForm : public wxDialog {
public:
    explicit TpageForm(wxWindow* parent);

    int maxpage = 0;      // highest page accepted, set before showing
    int currentpage = 0;  // the page entered, when the dialog ends with OK

    wxTextCtrl* Edit1;
    wxButton* Button1;
    wxButton* Button2;

private:
    void Edit1KeyPress(wxKeyEvent& event);
    void FormCloseQuery();
};
