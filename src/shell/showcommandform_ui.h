#pragma once

#include <string>

#include <wx/dialog.h>

#include "shell/settings.h"

class wxTextCtrl;

// Help text window: shows a text file listing the keyboard commands of the
// window it was called from.
class TShowCommandForm : public wxDialog {
public:
    // settings: the run's, whose colour scheme the text takes.
    TShowCommandForm(wxWindow* parent, const ReaderSettings& settings);

    // Shows the file at path modally, read anew; returns when the window
    // has closed.
    void showHelpFile(const std::string& path);

    // The file to show at the next showing.
    std::string fileload;
    wxTextCtrl* Memo1;

private:
    void FormShow(wxShowEvent& event);

    const ReaderSettings& settings_;
};
