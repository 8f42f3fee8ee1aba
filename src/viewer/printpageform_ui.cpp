/*
 * Builds the go-to-printed-page dialog from a shared field layout and checks the typed label when
 * OK is pressed. A label found in `pages` is stored as chosenPage and ends the dialog with OK. Any
 * other label brings a warning and keeps the dialog open.
 */
#include "viewer/printpageform_ui.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include "epub/pagelist.h"
#include "platform/desktop_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"

TprintPageForm::TprintPageForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Vai a pagina stampata"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // The page of the previous use stays, selected: typing replaces it.
    const FieldDialog parts = layOutFieldDialog(this, wxS("Inserisci numero pagina stampata :"), 160, wxS("OK"));
    Edit1 = parts.field;
    Button1 = parts.ok;
    Button2 = parts.cancel;
    Button1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FormCloseQuery(); });
}

void TprintPageForm::FormCloseQuery() {
    // With pages still null nothing is found, so OK only warns. A result below zero from findPage
    // counts as no such page.
    const int page = pages ? epub::findPage(*pages, toUtf8(Edit1->GetValue())) : -1;
    if (page >= 0) {
        chosenPage = page;
        EndModal(wxID_OK);
        return;
    }
    showMessage(wxS("Pagina stampata non trovata"), wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
    // Focus and selection go back to the field, so the next label typed replaces the one refused.
    Edit1->SetFocus();
    Edit1->SelectAll();
}
