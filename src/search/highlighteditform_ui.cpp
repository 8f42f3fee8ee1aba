/*
 * Builds the modal dialog that picks a highlight's colour and note. edit fills the colour choices
 * and the note field and shows the dialog, and colour and note read the result back after OK.
 * Every way of keeping the choice (the OK button, Ctrl+Enter in the note, Enter on a colour) goes
 * through FormCloseQuery, which ends the dialog only when the note's length is accepted.
 */
#include "search/highlighteditform_ui.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/desktop_ui.h"
#include "platform/messages_ui.h"
#include "platform/wxtext.h"
#include "search/notetextform_ui.h"

ThighlightEditForm::ThighlightEditForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Evidenzia"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // Created in the keyboard order: the colour, the note, the buttons.
    auto* group = new wxStaticBox(this, wxID_ANY, wxS("Colore"));
    // Only the first button carries wxRB_GROUP, so the four buttons form one exclusive group;
    // index i ties each button to kColours[i], which edit and colour rely on.
    for (size_t i = 0; i < RadioButtons.size(); ++i)
        RadioButtons[i] = new wxRadioButton(group, wxID_ANY, wxFromUtf8(std::string(highlights::colourName(
                                                                 highlights::kColours[i]))),
                                            wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    auto* caption = new wxStaticText(this, wxID_ANY, wxS("Nota (facoltativa):"));
    Memo1 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(480, 120), wxTE_MULTILINE);
    labelField(caption, Memo1);
    Button1 = new wxButton(this, wxID_OK, wxS("OK"));
    Button2 = createCancelButton(this);
    Button1->SetDefault();

    auto* colours = new wxStaticBoxSizer(group, wxHORIZONTAL);
    for (wxRadioButton* choice : RadioButtons) colours->Add(choice, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(Button1, 0, wxRIGHT, 6);
    buttons->Add(Button2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(colours, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(caption, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(Memo1, 1, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    closeWithAltF4(this);

    // Each time the dialog appears, the focus goes to the checked colour; Skip lets the toolkit's
    // own handling of the show go on.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) return;
        for (wxRadioButton* choice : RadioButtons)
            if (choice->GetValue()) choice->SetFocus();
    });
    Button1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FormCloseQuery(); });
    keepWithCtrlEnter(Memo1, [this] { FormCloseQuery(); });
    // A choice takes Enter for itself: on a colour it keeps the choice, as
    // in any dialog. The colours stand in a row, where the toolkit moves
    // with Left and Right only: Up and Down, which a list of choices is
    // read with, move too.
    for (size_t i = 0; i < RadioButtons.size(); ++i)
        RadioButtons[i]->Bind(wxEVT_KEY_DOWN, [this, i](wxKeyEvent& event) {
            const int key = event.GetKeyCode();
            if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
                FormCloseQuery();
                return;
            }
            // Up and Down wrap around the row: with four colours, Down from index 3 gives (3+1)%4
            // = 0, and Up from index 0 gives (0+3)%4 = 3, since adding count-1 keeps the unsigned
            // sum from going below zero.
            if ((key == WXK_DOWN || key == WXK_UP) && !event.HasAnyModifiers()) {
                const size_t count = RadioButtons.size();
                wxRadioButton* next = RadioButtons[(i + (key == WXK_DOWN ? 1 : count - 1)) % count];
                next->SetValue(true);
                next->SetFocus();
                return;
            }
            event.Skip();
        });
}

bool ThighlightEditForm::edit(const wxString& caption, highlights::Colour colour, const wxString& note) {
    SetTitle(caption);
    // The choice matching colour is checked and every other one cleared.
    for (size_t i = 0; i < RadioButtons.size(); ++i) RadioButtons[i]->SetValue(highlights::kColours[i] == colour);
    // The caret goes to the end, so typing adds to an existing note.
    Memo1->ChangeValue(note);
    Memo1->SetInsertionPointEnd();
    return ShowModal() == wxID_OK;
}

highlights::Colour ThighlightEditForm::colour() const {
    for (size_t i = 0; i < RadioButtons.size(); ++i)
        if (RadioButtons[i]->GetValue()) return highlights::kColours[i];
    return highlights::Colour::Giallo;
}

std::u16string ThighlightEditForm::note() const {
    // White space alone is no note.
    const wxString text = Memo1->GetValue();
    // Strip works on a copy, so a kept note keeps its surrounding white space.
    return text.Strip(wxString::both).empty() ? std::u16string() : toUtf16(text);
}

void ThighlightEditForm::FormCloseQuery() {
    // An empty refusal ends the dialog with OK; otherwise the refusal is shown and the dialog
    // stays open, the focus back in the note to shorten it.
    const wxString refusal = noteLengthRefusal(Memo1->GetValue());
    if (refusal.empty()) {
        EndModal(wxID_OK);
        return;
    }
    showMessage(refusal, wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
    Memo1->SetFocus();
}
