#include "search/modifytextform_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/desktop_ui.h"

TModifyTextForm::TModifyTextForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Modifica segnalibro"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto* label = new wxStaticText(this, wxID_ANY, wxS("Inserisci testo da modificare:"));
    Edit1 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(420, -1));
    labelField(label, Edit1);
    Button1 = new wxButton(this, wxID_OK, wxS("Ok"));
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
    Bind(wxEVT_SHOW, &TModifyTextForm::FormShow, this);
}

void TModifyTextForm::FormShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    // The title to change, ready to be typed over.
    Edit1->SetFocus();
    Edit1->SelectAll();
}
