#pragma once

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

// Book information window: the page count and the current page.
class TinfobookForm : public wxDialog {
public:
    explicit TinfobookForm(wxWindow* parent);

    // Set by the reading window before showing.
    int totpage = 0;
    int curpage = 0;

    wxTextCtrl* Memo1;
    wxButton* Button1;

private:
    void FormShow(wxShowEvent& event);
};
