/*
 * Builds the dialog "Voce", fills it from VoiceSettings and a list of voices, and writes back what
 * the reader confirms. Row 0 of the list stands for the book language's own voice and row i+1 for
 * voices_[i], so edit keeps its own copy of the voices to turn the selected row back into a name.
 * editVoiceSettings orders the offered voices, edits a copy of the settings and copies it back
 * only after writing the file, so when writing throws the caller's settings stay as they were.
 */
#include "speech/voiceform_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "platform/colours_ui.h"
#include "platform/desktop_ui.h"
#include "platform/listrows_ui.h"
#include "platform/wxtext.h"
#include "speech/voices.h"

TVoiceForm::TVoiceForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Voce"), wxDefaultPosition, wxSize(560, 520),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    // Created in the keyboard order.
    auto* voiceLabel = new wxStaticText(this, wxID_ANY, wxS("Voce"));
    // One row at a time, which edit reads back through selectedRow after the dialog closes.
    ListView1 = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 300), wxDV_SINGLE | wxDV_ROW_LINES);
    ListView1->AppendTextColumn(wxS("Voce"), wxDATAVIEW_CELL_INERT, 330);
    ListView1->AppendTextColumn(wxS("Lingua"), wxDATAVIEW_CELL_INERT, 180);
    nameForScreenReader(ListView1, wxS("Voce"));
    selectCursorRowOnFocus(ListView1);
    // Enter on a row confirms the dialog, as OK does, so edit reads the values back.
    actOnEnter(ListView1, [this] { EndModal(wxID_OK); });
    auto* rateLabel = new wxStaticText(this, wxID_ANY, wxS("Velocit\u00E0 (da -100 a 100)"));
    // The range bounds what the reader can type or step to; the 0 given here is replaced by
    // settings.rate in edit.
    SpinEdit1 = new wxSpinCtrl(this, wxID_ANY, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                               kSlowestRate, kFastestRate, 0);
    // Each arrow press moves by 10: twenty steps from -100 to 100.
    SpinEdit1->SetIncrement(10);
    labelField(rateLabel, SpinEdit1);
    CheckBox1 = new wxCheckBox(this, wxID_ANY, wxS("Leggi i numeri di pagina"));
    CheckBox2 = new wxCheckBox(this, wxID_ANY, wxS("Leggi le note"));
    CheckBox3 = new wxCheckBox(this, wxID_ANY, wxS("Usa la voce registrata del libro"));
    // The wxID_OK id is what ends the dialog with wxID_OK, which edit checks.
    Button1 = new wxButton(this, wxID_OK, wxS("OK"));
    Button2 = createCancelButton(this);
    // Enter pressed outside the list also confirms.
    Button1->SetDefault();

    auto* rate = new wxBoxSizer(wxHORIZONTAL);
    rate->Add(rateLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    rate->Add(SpinEdit1, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(Button1, 0, wxRIGHT, 6);
    buttons->Add(Button2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(voiceLabel, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(ListView1, 1, wxEXPAND | wxALL, 10);
    column->Add(rate, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    column->Add(CheckBox1, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    column->Add(CheckBox2, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    column->Add(CheckBox3, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    column->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizer(column);

    closeWithAltF4(this);
    announceAsDialog(this);
}

bool TVoiceForm::edit(VoiceSettings& settings, const std::vector<speech::Voice>& voices, const std::string& bookLanguage,
                      ColourScheme colorScheme) {
    // Kept so the row picked can be mapped back to its voice after ShowModal.
    voices_ = voices;
    // Cleared so a form reused for another book does not keep the last rows.
    ListView1->DeleteAllItems();
    // The first row: no voice of its own, the one the service has for the
    // book's language.
    wxVector<wxVariant> automatic;
    automatic.push_back(wxVariant(wxS("Predefinita per la lingua del libro")));
    // An empty book language is shown as Italian.
    automatic.push_back(wxVariant(wxFromUtf8(speech::languageName(bookLanguage.empty() ? "it" : bookLanguage))));
    ListView1->AppendItem(automatic);
    // Stays 0, the automatic row, when settings.voice is empty or names no voice offered; if two
    // voices share the name, the later row wins.
    int chosen = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
        wxVector<wxVariant> row;
        row.push_back(wxVariant(wxFromUtf8(voices_[i].name)));
        row.push_back(wxVariant(wxFromUtf8(speech::languageName(voices_[i].language))));
        ListView1->AppendItem(row);
        // For example settings.voice equal to voices_[2].name gives row 3.
        if (voices_[i].name == settings.voice) chosen = static_cast<int>(i) + 1;
    }
    setListColor(ListView1, colorScheme);
    SpinEdit1->SetValue(settings.rate);
    CheckBox1->SetValue(settings.readPageNumbers);
    CheckBox2->SetValue(settings.readNotes);
    CheckBox3->SetValue(settings.useRecordedVoice);
    // The dialog opens on the voice chosen, which the screen reader speaks.
    focusRow(ListView1, chosen);
    // Cancel or closing the dialog leaves settings untouched.
    if (ShowModal() != wxID_OK) return false;
    const int row = selectedRow(ListView1);
    // Row 3 gives voices_[2]; row 0, or any row below it, gives the empty name, meaning the
    // language's own voice.
    settings.voice = row > 0 ? voices_[static_cast<size_t>(row - 1)].name : std::string();
    settings.rate = SpinEdit1->GetValue();
    settings.readPageNumbers = CheckBox1->GetValue();
    settings.readNotes = CheckBox2->GetValue();
    settings.useRecordedVoice = CheckBox3->GetValue();
    return true;
}

bool editVoiceSettings(TVoiceForm& form, VoiceSettings& settings, const std::vector<speech::Voice>& offered,
                       const std::string& bookLanguage, ColourScheme colorScheme, const std::string& settingsFile) {
    VoiceSettings edited = settings;
    // The settings file is opened only when the reader confirmed.
    if (!form.edit(edited, speech::orderVoices(offered, bookLanguage), bookLanguage, colorScheme)) return false;
    IniFile ini(settingsFile);
    writeVoiceSettings(ini, edited);
    settings = edited;
    return true;
}
