/*
 * Modal dialog that shows the book's information in a read-only text area above a centred close
 * button. The fields totpage, curpage, section and printedPage must hold their values before the
 * dialog is shown, because each showing rebuilds the text from them through
 * infobook::informationText. The same text, with its line breaks turned into pauses, becomes the
 * area's name for the screen reader.
 */
#include "search/infobookform_ui.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/desktop_ui.h"
#include "search/infobook.h"

TinfobookForm::TinfobookForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Informazioni libro"), wxDefaultPosition, wxSize(480, 503),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    Memo1 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    Memo1->SetFont(wxFont(wxFontInfo(wxSize(0, 13)).FaceName(wxS("Verdana"))));
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 46));
    Button1 = new wxButton(panel, wxID_OK, wxS("Chiudi"));
    // As the default button, Chiudi is pressed by Enter and ends the dialog with wxID_OK.
    Button1->SetDefault();
    auto* panelSizer = new wxBoxSizer(wxHORIZONTAL);
    panelSizer->AddStretchSpacer();
    panelSizer->Add(Button1, 0, wxALIGN_CENTER_VERTICAL);
    panelSizer->AddStretchSpacer();
    panel->SetSizer(panelSizer);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Memo1, 1, wxEXPAND);
    column->Add(panel, 0, wxEXPAND);
    SetSizer(column);
    SetSize(wxSize(480, 503));

    closeWithAltF4(this);
    Bind(wxEVT_SHOW, &TinfobookForm::FormShow, this);
    closeWithEsc(this, wxID_CANCEL);
}

void TinfobookForm::FormShow(wxShowEvent& event) {
    // Skipping lets the default show handling run as well.
    event.Skip();
    // Hiding also raises wxEVT_SHOW, and then there is nothing to fill.
    if (!event.IsShown()) return;
    const wxString text = wxString::FromUTF8(infobook::informationText(totpage, curpage, section, printedPage));
    // ChangeValue, unlike SetValue, raises no text-change event.
    Memo1->ChangeValue(text);
    // The screen reader speaks a text area's line at the caret only: as the
    // area's name, every line is heard as the window opens.
    wxString spoken = text;
    // Each line break becomes ". ", so for example "A\nB" is spoken as "A. B", with a pause
    // between the lines.
    spoken.Replace(wxS("\n"), wxS(". "));
    nameForScreenReader(Memo1, spoken);
    readFromStart(Memo1);
}

