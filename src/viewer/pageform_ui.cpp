#include "viewer/pageform_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/desktop_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "viewer/pagination.h"

TpageForm::TpageForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Vai a pagina"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto* label = new wxStaticText(this, wxID_ANY, wxS("Inserisci numero pagina :"));
    Edit1 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(160, -1));
    labelField(label, Edit1);
    Button1 = new wxButton(this, wxID_OK, wxS("OK"));
    Button2 = createCancelButton(this);
    Button1->SetDefault();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(Button1, 0, wxRIGHT, 6);
    buttons->Add(Button2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(Edit1, 0, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);

    closeWithAltF4(this);

    Bind(wxEVT_SHOW, &TpageForm::FormShow, this);
    Edit1->Bind(wxEVT_CHAR, &TpageForm::Edit1KeyPress, this);
    Button1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FormCloseQuery(); });
}

void TpageForm::FormShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    // The page of the previous use stays, selected: typing replaces it.
    Edit1->SetFocus();
    Edit1->SelectAll();
}

void TpageForm::Edit1KeyPress(wxKeyEvent& event) {
    const wxChar c = event.GetUnicodeKey();
    // Digits and Backspace; keys without a character (arrows, Delete),
    // Tab, Enter, Esc and the Ctrl shortcuts (paste among them) keep their
    // usual meaning. Any other character is dropped.
    if (c == WXK_NONE || c == WXK_BACK || c == WXK_TAB || c == WXK_RETURN || c == WXK_ESCAPE ||
        (c >= '0' && c <= '9') || event.ControlDown())
        event.Skip();
}

void TpageForm::FormCloseQuery() {
    const std::optional<int> page = pagination::pageNumberFromText(toUtf8(Edit1->GetValue()));
    if (!page) {
        // Only pasted text can be other than digits.
        showMessage(wxS("Scrivi il numero della pagina con le sole cifre"), wxS("Attenzione"), MsgIcon::Warning,
                    MsgButtons::Ok, this);
    } else if (*page < 1 || *page > maxpage) {
        showMessage(wxS("Pagina non valida"), wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
    } else {
        currentpage = *page;
        EndModal(wxID_OK);
        return;
    }
    Edit1->SetFocus();
    Edit1->SelectAll();
}
