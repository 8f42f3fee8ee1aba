/*
 * Dialog for writing or changing a note's text, with two helpers it uses. edit sets the title and
 * text and runs the dialog modally. OK and Ctrl+Enter both go through FormCloseQuery, which ends
 * the dialog with wxID_OK only for text that is not blank and fits the file's length limit.
 * Otherwise it warns and returns to the field.
 */
#include "search/notetextform_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/desktop_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "search/notes.h"

TnoteTextForm::TnoteTextForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Aggiungi nota"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto* caption = new wxStaticText(this, wxID_ANY, wxS("Testo della nota:"));
    Memo1 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(480, 160), wxTE_MULTILINE);
    labelField(caption, Memo1);
    Button1 = new wxButton(this, wxID_OK, wxS("OK"));
    Button2 = createCancelButton(this);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(Button1, 0, wxRIGHT, 6);
    buttons->Add(Button2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(caption, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(Memo1, 1, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    // The dialog is sized to its contents: the 480 by 160 text area with margins of 10.
    SetSizerAndFit(column);
    closeWithAltF4(this);

    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        // Each showing puts the caret in the text area.
        if (event.IsShown()) Memo1->SetFocus();
    });
    // The handler does not skip the event, so a click goes through the check instead of ending the
    // dialog at once.
    Button1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FormCloseQuery(); });
    keepWithCtrlEnter(Memo1, [this] { FormCloseQuery(); });
}

bool TnoteTextForm::edit(const wxString& caption, const wxString& text) {
    SetTitle(caption);
    // ChangeValue raises no text-change event.
    Memo1->ChangeValue(text);
    // Writing goes on after the text there is.
    Memo1->SetInsertionPointEnd();
    return ShowModal() == wxID_OK;
}

void TnoteTextForm::FormCloseQuery() {
    const wxString text = Memo1->GetValue();
    // Text made only of spaces or line breaks is refused before its length is looked at. Strip
    // works on a copy, so the text itself is kept.
    const wxString refusal =
        text.Strip(wxString::both).empty() ? wxString(wxS("Scrivi il testo della nota.")) : noteLengthRefusal(text);
    if (refusal.empty()) {
        EndModal(wxID_OK);
        return;
    }
    showMessage(refusal, wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
    // After the warning, typing can go on in the field.
    Memo1->SetFocus();
}

wxString noteLengthRefusal(const wxString& text) {
    // Length is counted in UTF-16 units, so a character outside the Basic Multilingual Plane
    // counts as 2. With kMaxTextUnits at 32767, 32767 units pass and 32768 are refused.
    if (toUtf16(text).size() <= notes::kMaxTextUnits) return wxString();
    return wxString::Format(wxS("La nota \u00E8 troppo lunga: al massimo %d caratteri."),
                            static_cast<int>(notes::kMaxTextUnits));
}

void keepWithCtrlEnter(wxTextCtrl* field, std::function<void()> keep) {
    field->Bind(wxEVT_KEY_DOWN, [keep = std::move(keep)](wxKeyEvent& event) {
        // Both the main Enter and the keypad Enter count, and only with Ctrl held.
        if ((event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) && event.ControlDown()) {
            keep();
            // Returning without Skip keeps the field from adding a line break.
            return;
        }
        // Every other key, plain Enter included, reaches the field.
        event.Skip();
    });
}
