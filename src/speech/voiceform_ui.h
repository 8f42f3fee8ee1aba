// The dialog "Voce": the voice that reads aloud, its speed, and whether the
// page numbers and the notes are read too.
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

namespace speech { class ReadAloud; }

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
    wxButton* Button1;              // "OK"
    wxButton* Button2;              // "Annulla"

private:
    std::vector<speech::Voice> voices_;  // as the rows after the first show them
};

// "Impostazioni voce" of the reading window: reading stops, the dialog shows
// the voices the service offers (the book's language first, then Italian;
// only the book language's own voice when the service cannot be reached),
// and what the reader confirms is kept in the settings file and read with
// at once. Throws fileio::FileError when the settings file cannot be written.
void editVoiceSettings(TVoiceForm& form, speech::ReadAloud& reader, const std::string& settingsFile,
                       const std::string& bookLanguage, ColourScheme colorScheme);
