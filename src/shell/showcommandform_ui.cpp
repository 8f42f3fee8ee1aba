/*
 * A modal help window that shows a text file in one read-only, multiline field in the run's colour
 * scheme. showHelpFile stores the path in fileload and opens the dialog modally; each time the
 * dialog is shown, FormShow reads and decodes that file anew, colours the field and puts the caret
 * at its start, so one dialog can show a different file at each call.
 */
#include "shell/showcommandform_ui.h"

#include <exception>

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/colours_ui.h"
#include "platform/desktop_ui.h"
#include "platform/fileio.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "shell/helptext.h"

// settings_ is a reference, so the ReaderSettings passed must outlive the dialog, and the scheme
// it holds at each showing is the one used.
TShowCommandForm::TShowCommandForm(wxWindow* parent, const ReaderSettings& settings)
    : wxDialog(parent, wxID_ANY, wxS("Aiuto"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      settings_(settings) {
    Memo1 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY);
    Memo1->SetFont(wxFont(wxFontInfo(wxSize(0, 19)).FaceName(wxS("Verdana"))));
    nameForScreenReader(Memo1, wxS("Comandi"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(Memo1, 1, wxEXPAND);
    SetSizer(sizer);
    // Filling the screen also where no window manager maximises.
    SetSize(wxDisplay(parent).GetClientArea());
    Bind(wxEVT_SHOW, &TShowCommandForm::FormShow, this);
    closeWithEsc(this, wxID_OK);
}

void TShowCommandForm::showHelpFile(const std::string& path) {
    fileload = path;
    Maximize();
    ShowModal();
}

void TShowCommandForm::FormShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    setListColor(Memo1, settings_.color);
    // A file that cannot be read is reported and the window opens with the
    // text it held before.
    try {
        Memo1->ChangeValue(wxFromUtf8(decodeHelpText(fileio::readWholeFile(fileio::toPath(fileload)))));
    } catch (...) {
        reportExceptionInFlight();
    }
    readFromStart(Memo1);
}

