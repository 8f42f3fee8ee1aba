#pragma once

#include <optional>
#include <string>

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

// Book information window: the page count, the current page, the section
// and the printed page the reader is in.
class TinfobookForm : public wxDialog {
public:
    explicit TinfobookForm(wxWindow* parent);

    // Set by the reading window before showing.
    int totpage = 0;
    int curpage = 0;
    std::string section;                     // title of the table-of-contents entry
    std::optional<std::string> printedPage;  // label of the printed page, for books that have them

    wxTextCtrl* Memo1;
    wxButton* Button1;

private:
    void FormShow(wxShowEvent& event);
};
