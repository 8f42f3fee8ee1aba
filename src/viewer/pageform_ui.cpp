#include "viewer/pageform_ui.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include "platform/desktop_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "viewer/pagination.h"

TpageForm::TpageForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Vai a pagina"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // The page of the previous use stays, selected: typing replaces it.
    const FieldDialog parts = layOutFieldDialog(this, wxS("Inserisci numero pagina :"), 160, wxS("OK"));
    Edit1 = parts.field;
    Button1 = parts.ok;
    Button2 = parts.cancel;
    Edit1->Bind(wxEVT_CHAR, &TpageForm::Edit1KeyPress, this);
    Button1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FormCloseQuery(); });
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
