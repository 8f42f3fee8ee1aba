#pragma once

#include <wx/dialog.h>

#include "epub/bookmodel.h"

class wxButton;
class wxTextCtrl;

// Go-to-printed-page dialog: asks for a page of the printed edition by its
// number as printed ("12", "xii") and ends with OK only for one the book has.
class TprintPageForm : public wxDialog {
public:
    explicit TprintPageForm(wxWindow* parent);

    const epub::TMyPageList* pages = nullptr;  // the open book's, set before showing
    int chosenPage = -1;                       // its index, when the dialog ends with OK

    wxTextCtrl* Edit1;
    wxButton* Button1;
    wxButton* Button2;

private:
    void FormCloseQuery();
};
