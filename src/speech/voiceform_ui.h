// The dialog "Voce": the voice that reads aloud, its speed, whether the
// page numbers and the notes are read too, and whether a book's recorded
// voice is heard where it has one.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "platform/colours.h"
#include "shell/settings.h"
#include "speech/speechservice.h"

class wxButton;
class wxCheckBox;
class wxDataViewListCtrl;
class wxSpinCtrl;

class TVoiceForm : public wxDialog {
public:
    explicit TVoiceForm(wxWindow* parent);

    // Shows the dialog modally with these settings: the voices offered, in
    // their order, after the one for the book's language, the list coloured
    // by the scheme and focused on the voice chosen. True, with settings
    // changed, when the reader confirmed.
    bool edit(VoiceSettings& settings, const std::vector<speech::Voice>& voices, const std::string& bookLanguage,
              ColourScheme colorScheme);

    wxDataViewListCtrl* ListView1;  // the voices: "Voce", "Lingua"
    wxSpinCtrl* SpinEdit1;          // the speed
    wxCheckBox* CheckBox1;          // "Leggi i numeri di pagina"
    wxCheckBox* CheckBox2;          // "Leggi le note"
    wxCheckBox* CheckBox3;          // "Usa la voce registrata del libro"
    wxButton* Button1;              // "OK"
    wxButton* Button2;              // "Annulla"

private:
    std::vector<speech::Voice> voices_;  // as the rows after the first show them
};

// "Impostazioni voce" of the reading window: the dialog over these settings
// with the voices the service offers (the book's language first, then
// Italian; only the book language's own voice when none is offered); what
// the reader confirms is kept in the settings file and given back in
// settings. Throws fileio::FileError when the settings file cannot be
// written.
bool editVoiceSettings(TVoiceForm& form, VoiceSettings& settings, const std::vector<speech::Voice>& offered,
                       const std::string& bookLanguage, ColourScheme colorScheme, const std::string& settingsFile);
